// CachedEntry: one cached variation, a plain record: the 24 values in
// record order and the lines of its section that the record does not hold.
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
  // The record.
  FltSimEntry entry() const;
  // Views of the 24 values in record order, valid until the entry changes.
  Values values() const;
  std::string_view title() const { return values_[0]; }
  // Whether the entry is marked as the aircraft's default variation
  // (IsDefaultVariation).
  bool is_default() const { return is_default_; }
  // Value `field` (an index into kEntryFields) alone.
  std::string_view value(size_t field) const { return values_[field]; }
  // The lines of the section that the record does not hold, in file order.
  // (Views valid until the entry changes.)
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

 private:
  std::array<std::string, kEntryFieldCount> values_;
  std::vector<std::string> other_lines_;
  bool is_default_ = false;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHED_ENTRY_H
