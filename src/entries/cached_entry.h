// CachedEntry: one cached variation, in one of two forms.
//
// The cache holds every variation of the files a host has touched, so its
// per-entry size decides the memory of every call on a large file.
//
// - Read from a file, an entry is a view of its section's body in the
//   file's text as read, which the entry shares (so the text stays while
//   any entry of it does), plus its title: a load copies nothing, and the
//   values and other lines are read from the body again when they are
//   asked for (VariationReader, the same rules each time).
// - Given by a host, or changed, an entry is packed into a single string:
//   the 24 values in record order, then the section's other lines, each
//   after its length. A FltSimEntry plus a vector of lines would cost more
//   than twice the text.
#ifndef FLTSIM_ENTRIES_CACHED_ENTRY_H
#define FLTSIM_ENTRIES_CACHED_ENTRY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fltsim.h"

namespace fltsim {

inline constexpr size_t kEntryFieldCount = 24;

class VariationReader;

class CachedEntry {
 public:
  using Values = std::array<std::string_view, kEntryFieldCount>;

  CachedEntry() = default;  // every value empty, no other lines
  explicit CachedEntry(const FltSimEntry& entry);
  // The 24 values in record order, then the section's other lines.
  CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines);
  // The variation whose section body is `body`, a part of *file_text, where
  // VariationReader (Parse, or ParseTitle) found `values`: only the title and
  // the default marker are taken from them; the rest is read again when asked for.
  static CachedEntry OfFileText(std::shared_ptr<const std::string> file_text,
                                std::string_view body, const Values& values);

  // The record, unpacked.
  FltSimEntry entry() const;
  // Views of the 24 values in record order, valid until the entry changes.
  Values values() const;
  std::string_view title() const;
  // Whether the entry is marked as the aircraft's default variation
  // (IsDefaultVariation).
  bool is_default() const { return is_default_; }
  // Value `field` (an index into kEntryFields) alone.
  std::string_view value(size_t field) const;
  // The lines of the section that the record does not hold, in file order.
  // (Views valid until the entry changes.)
  std::vector<std::string_view> other_lines() const;

  // Appends the section's text to *text: the 24 "key=value" lines in record
  // order, with a comment line before engine_variant and one after the
  // last (section_layout.h), then the other lines, separated by
  // `line_break` (CR LF, LF or CR; anything else counts as CR LF) and with
  // none after the last. Its lines are INI lines as long as no item holds a
  // line break, which the library never stores.
  // `scratch`, when given, is used to read an entry of the file-text form
  // again, so that a rewrite of thousands allocates its space once.
  void AppendSectionText(std::string* text, std::string_view line_break,
                         VariationReader* scratch = nullptr) const;

  // Replaces the 24 values; the other lines stay.
  void set_entry(const FltSimEntry& entry);

 private:
  // The file-text form: where the body and the title lie in the text, in
  // 32 bits each (a text of 4 GiB or more is packed instead), so that an
  // entry of either form takes 48 bytes besides its text.
  struct FileView {
    std::shared_ptr<const std::string> text;
    uint32_t body_offset = 0;
    uint32_t body_size = 0;
    uint32_t title_offset = 0;
    uint32_t title_size = 0;
  };

  bool is_file_text() const { return std::holds_alternative<FileView>(form_); }
  std::string_view packed() const;
  std::string_view body() const;
  // The packed text after the 24 values.
  std::string_view OtherItems() const;

  std::variant<std::string, FileView> form_;  // the packed text, or the view
  bool is_default_ = false;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHED_ENTRY_H
