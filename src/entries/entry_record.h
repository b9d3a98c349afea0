// Reading one variation record from a section.
#ifndef FLTSIM_ENTRIES_ENTRY_RECORD_H
#define FLTSIM_ENTRIES_ENTRY_RECORD_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "entries/cached_entry.h"
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim {

// One value of the file: the key's whole value, or `default_value` when the
// key or section is missing or the value is empty.
std::string ReadProfileValue(const profile::Edit& edit, std::string_view section,
                             std::string_view key, std::string_view default_value);

// Sets all 24 fields of *entry from the section, each with its default when
// missing. A missing file or section is not an error; a file that exists but
// cannot be read is, and leaves *entry untouched.
Status LoadFltSimEntry(const char* path, std::string_view section, FltSimEntry* entry);
Status LoadFltSimEntry(const profile::Edit& edit, std::string_view section, FltSimEntry* entry);

// The lines of the section that the record does not hold, byte for byte and
// in order: every non-blank line that is neither one of the 24 keys nor one
// of the two comment lines of the written layout. Rewriting a variation keeps
// them, so keys the library does not know survive every add and delete.
std::vector<std::string> LoadOtherSectionLines(const profile::Edit& edit, std::string_view section);

// Reads a variation section's body by the engine's reading of records
// (ini/key_places.h): the 24 fields as LoadFltSimEntry reads them and the
// other lines as LoadOtherSectionLines does. False, with *entry untouched,
// when the body holds no line that is neither blank nor a comment (the
// first form: nullopt). The entry's text is *text when the body lies in it
// (and it is shorter than 4 GiB), else a copy of the body.
std::optional<CachedEntry> ReadVariation(const std::shared_ptr<const std::string>& text,
                                         std::string_view body);
bool ReadVariation(std::string_view body, CachedEntry* entry);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_RECORD_H
