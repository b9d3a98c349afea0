// Reading one variation record from a section.
#ifndef FLTSIM_ENTRIES_ENTRY_RECORD_H
#define FLTSIM_ENTRIES_ENTRY_RECORD_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "entries/cached_entry.h"
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim {

// Sets all 24 fields of *entry from the section, each with its default when
// missing or empty. A missing file or section is not an error; a file that
// exists but cannot be read is, and leaves *entry untouched.
Status LoadFltSimEntry(const char* path, std::string_view section, FltSimEntry* entry);
Status LoadFltSimEntry(const profile::Edit& edit, std::string_view section, FltSimEntry* entry);

// Reads a variation section's body by the engine's reading of records
// (ini/key_places.h): the 24 fields as LoadFltSimEntry reads them, and the
// other lines: every non-blank line that is neither one of the 24 keys nor a
// comment line of the written layout, byte for byte and in order (a rewrite
// keeps them, so keys the library does not know survive). Nullopt when the
// body holds no line that is neither blank nor a comment. The entry's text
// is *text when the body lies in it (and it is shorter than 4 GiB), else a
// copy of the body.
std::optional<CachedEntry> ReadVariation(std::string_view body,
                                         const std::shared_ptr<const std::string>& text = nullptr);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_RECORD_H
