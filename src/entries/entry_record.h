// Reading one variation record from a section.
#ifndef FLTSIM_ENTRIES_ENTRY_RECORD_H
#define FLTSIM_ENTRIES_ENTRY_RECORD_H

#include <string>
#include <string_view>
#include <vector>

#include "entries/cached_entry.h"
#include "fltsim.h"
#include "base/status.h"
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
std::vector<std::string> LoadOtherSectionLines(const profile::Edit& edit,
                                               std::string_view section);

// Reads whole variation sections, one pass over each body (its lines as the
// file holds them): the 24 fields as LoadFltSimEntry reads them and the other
// lines as LoadOtherSectionLines does. One reader serves every section of a
// load, so its scratch space is allocated once.
class VariationReader {
 public:
  // False, with *cached untouched, when the body holds no line that is
  // neither blank nor a comment.
  bool Read(std::string_view body, CachedEntry* cached);

  // The same without making an entry: the values and other lines are left
  // in values() and other_lines(), views of `body`, until the next call.
  bool Parse(std::string_view body);
  const CachedEntry::Values& values() const { return values_; }
  const std::vector<std::string_view>& other_lines() const { return others_; }

  // Parse for the title and the default marker alone, by the same rules:
  // only values()[0] and the ui_variation value are read (the other values
  // and other_lines() hold nothing of this body), and the pass stops once
  // both are found. What loading a file needs to sort it, at a part of the
  // cost.
  bool ParseTitle(std::string_view body);

 private:
  template <bool kEveryField>
  bool ReadLines(std::string_view body);

  CachedEntry::Values values_;
  std::vector<std::string_view> others_;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_RECORD_H
