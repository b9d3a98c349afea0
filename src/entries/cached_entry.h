// CachedEntry: one cached variation, packed into a single string.
//
// The cache holds every variation of the files a host has touched, so its
// per-entry size decides the memory of every call on a large file. Kept as
// a FltSimEntry (24 std::string, 768 bytes before any text) plus a vector of
// lines, an entry cost more than twice its text. Packed, it costs its text,
// a length byte per item and one string: the 24 values in record order,
// then the section's other lines. The record is unpacked on demand.
#ifndef FLTSIM_ENTRIES_CACHED_ENTRY_H
#define FLTSIM_ENTRIES_CACHED_ENTRY_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fltsim.h"

namespace fltsim {

inline constexpr size_t kEntryFieldCount = 24;

class CachedEntry {
 public:
  using Values = std::array<std::string_view, kEntryFieldCount>;

  CachedEntry() = default;  // every value empty, no other lines
  explicit CachedEntry(const FltSimEntry& entry);
  // The 24 values in record order, then the section's other lines.
  CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines);

  // The record, unpacked.
  FltSimEntry entry() const;
  // Views of the 24 values in record order, valid until the entry changes.
  Values values() const;
  std::string_view title() const;
  // Value `field` (an index into kEntryFields) alone.
  std::string_view value(size_t field) const;
  // The lines of the section that the record does not hold, in file order.
  std::vector<std::string_view> other_lines() const;

  // Appends the section's text to *text: the 24 "key=value" lines in record
  // order, with a comment line before engine_variant and one after the
  // last (section_layout.h), then the other lines, separated by
  // `line_break` (CR LF, LF or CR; anything else counts as CR LF) and with
  // none after the last. Its lines are INI lines as long as no item holds a
  // line break, which the library never stores.
  void AppendSectionText(std::string* text, std::string_view line_break) const;

  // Replaces the 24 values; the other lines stay.
  void set_entry(const FltSimEntry& entry);
  // Adds one line after the present other lines.
  void add_other_line(std::string_view line);

 private:
  // The packed text after the 24 values.
  std::string_view OtherItems() const;

  std::string packed_;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHED_ENTRY_H
