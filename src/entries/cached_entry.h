// CachedEntry: one cached variation, kept as the text of its section.
//
// The cache holds every variation of the files a host has touched, so its
// per-entry size decides the memory of every call on a large file. Kept as
// a FltSimEntry (24 std::string, 768 bytes before any text) plus a vector of
// lines, an entry cost more than twice its text. Here it is one string: the
// lengths of its items, then the text a rewrite writes for it, which holds
// every item in place. A rewrite, which writes every cached variation, then
// copies each text once instead of laying it out again; the record is read
// back from the text on demand.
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
  // The 24 values in record order, then the section's other lines. Those
  // that are views of `source` (the section's text, as loading has it) may
  // be read in blocks up to its end; the rest are copied exactly.
  CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines,
              std::string_view source = {});

  // The record, unpacked.
  FltSimEntry entry() const;
  // Views of the 24 values in record order, valid until the entry changes.
  Values values() const;
  std::string_view title() const;
  // Value `field` (an index into kEntryFields) alone.
  std::string_view value(size_t field) const;
  // The lines of the section that the record does not hold, in file order.
  std::vector<std::string_view> other_lines() const;

  // The section's text: the 24 "key=value" lines in record order with the
  // layout's two comment lines, then the other lines, separated by CR LF
  // (layout_pieces.h). Its lines are INI lines as long as no item
  // holds a line break, which the library never stores. Valid until the
  // entry changes.
  std::string_view section_text() const;

  // Replaces the 24 values; the other lines stay.
  void set_entry(const FltSimEntry& entry);
  // Adds one line after the present other lines.
  void add_other_line(std::string_view line);

 private:
  // The item lengths and where the text starts.
  struct Header {
    size_t other_count = 0;
    const char* lengths = nullptr;  // 24 + other_count LEB128 lengths
    size_t text_begin = 0;
  };
  Header ReadHeader() const;

  std::string packed_;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHED_ENTRY_H
