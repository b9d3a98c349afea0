// CachedEntry: one cached variation, a plain record.
//
// The cache holds every variation of the files a host has touched, so its
// per-entry size decides the memory of every call on a large file. An entry
// is a shared text and the places in it (32-bit offset and length) of its 24
// values and of the section's other lines. Read from a file, the text is the
// file's as read or as last written, shared by all its entries, so a load
// copies no value; given by a host, it is a string of the entry's own.
#ifndef FLTSIM_ENTRIES_CACHED_ENTRY_H
#define FLTSIM_ENTRIES_CACHED_ENTRY_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fltsim.h"
#include "ini/key_places.h"

namespace fltsim {

inline constexpr size_t kEntryFieldCount = 24;

class CachedEntry {
 public:
  using Values = std::array<std::string_view, kEntryFieldCount>;

  CachedEntry();  // every value empty, no other lines
  explicit CachedEntry(const FltSimEntry& entry);
  // The 24 values in record order, then the section's other lines, copied.
  CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines);
  // The variation at `values` (kEntryFieldCount places; a value not found,
  // or empty, reads as its field's default) and `others` of *text: lines
  // without their endings, in file order. Lines one line break apart are
  // kept as one run when that break is the same for all the entry's runs (a
  // rewrite lays the other lines out together): one place, copied whole
  // when the section is laid out in that line break.
  CachedEntry(std::shared_ptr<const std::string> text, const ini::Place* values,
              const std::vector<ini::Place>& others);
  CachedEntry(const CachedEntry& other);
  CachedEntry& operator=(const CachedEntry& other);
  CachedEntry(CachedEntry&&) noexcept = default;
  CachedEntry& operator=(CachedEntry&&) noexcept = default;

  // The record, unpacked.
  FltSimEntry entry() const;
  // Views of the 24 values in record order, valid until the entry changes.
  Values values() const;
  // Inline, without a count of bits: sorting asks for titles over and over.
  std::string_view title() const {
    return (present_ & 1) != 0 ? places_[0].In(*text_) : std::string_view();
  }
  // Whether the entry is marked as the default variation (IsDefaultVariation).
  bool is_default() const { return (present_ & kDefaultBit) != 0; }
  // Value `field` (an index into kEntryFields) alone.
  std::string_view value(size_t field) const;
  // The lines of the section that the record does not hold, in file order
  // (views valid until the entry changes).
  std::vector<std::string_view> other_lines() const;

  // The section's text: the 24 "key=value" lines in record order, with a
  // comment line before engine_variant and one after the last
  // (entry_fields.h), then the other lines, separated by `line_break` (CR
  // LF, LF or CR; anything else counts as CR LF), none after the last.
  void AppendSectionText(std::string* text, std::string_view line_break) const;
  size_t SectionTextSize(std::string_view line_break) const;
  // The section's text written at `out` (room for SectionTextSize bytes),
  // the entry's places moved to where they now lie in `text` (at most 4 GiB
  // from `out`), which must become the entry's text (set_text) before it is
  // read again. Returns the end of what it wrote.
  char* LayOutAndMove(char* out, const char* text, std::string_view line_break);
  void set_text(std::shared_ptr<const std::string> text) { text_ = std::move(text); }

  // Replaces the 24 values; the other lines stay.
  void set_entry(const FltSimEntry& entry);

 private:
  // present_'s bits 0 to 23 say which values have a place, bits 24 and 25
  // the line break inside the runs of other lines (joined_by()), bit 31
  // whether the entry is the default variation: an entry of 32 bytes,
  // besides its places.
  static constexpr uint32_t kValueBits = (uint32_t{1} << kEntryFieldCount) - 1;
  static constexpr int kJoinShift = 24;
  static constexpr uint32_t kJoinBits = uint32_t{3} << kJoinShift;
  static constexpr uint32_t kDefaultBit = uint32_t{1} << 31;
  size_t value_count() const { return static_cast<size_t>(std::popcount(present_ & kValueBits)); }
  // The line break inside the runs of other lines (LF, CR LF or CR); empty
  // when each place holds one line.
  std::string_view joined_by() const;
  void set_joined_by(std::string_view line_break);
  // How many line breaks inside the runs a layout in `line_break` changes.
  size_t JointsToChange(std::string_view line_break) const;
  void MarkDefault();  // from the ui_variation value
  ini::Place* others() const { return places_.get() + value_count(); }
  // Fills places_ for the values `present` marks, then `other_count` lines.
  void Allocate(uint32_t present, size_t other_count);

  std::shared_ptr<const std::string> text_;
  // The places of the values that have one (a value without reads as its
  // field's default), in field order, then those of the other lines.
  std::unique_ptr<ini::Place[]> places_;
  uint32_t present_ = 0;
  uint32_t other_count_ = 0;  // places of other lines: a line or a run of them each
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHED_ENTRY_H
