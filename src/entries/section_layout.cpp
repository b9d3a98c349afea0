#include "entries/section_layout.h"

#include <array>
#include <cstring>

#include "entries/entry_fields.h"
#include "entries/packed_items.h"
#include "entries/short_copy.h"
#include "ini/line_rules.h"

namespace fltsim {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The fixed text of the layout as 25 pieces: before each value its line's
// start ("key=", after the line break that ends the previous line and, for
// engine_variant, the opening comment line), and after the last value the
// closing comment line. Built at compile time, so that writing a section
// copies two runs a line, not four.
struct LayoutPieces {
  static constexpr size_t kCount = kEntryFieldCount + 1;
  std::array<char, 768> bytes{};
  std::array<size_t, kCount + 1> begin{};  // piece i is [begin[i], begin[i + 1])
  constexpr std::string_view piece(size_t i) const {
    return std::string_view(bytes.data() + begin[i], begin[i + 1] - begin[i]);
  }
  constexpr size_t size() const { return begin[kCount]; }
};

constexpr LayoutPieces BuildLayoutPieces() {
  LayoutPieces pieces;
  size_t used = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) pieces.bytes[used++] = c;
  };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    pieces.begin[i] = used;
    if (i > 0) put(kLineBreak);
    if (kEntryFields[i].member == &FltSimEntry::engine_variant) {
      put(kAddedVariablesBegin);
      put(kLineBreak);
    }
    put(kEntryKeys[i]);
    put("=");
  }
  pieces.begin[kEntryFieldCount] = used;
  put(kLineBreak);
  put(kAddedVariablesEnd);
  pieces.begin[LayoutPieces::kCount] = used;
  return pieces;
}

constexpr LayoutPieces kLayout = BuildLayoutPieces();

// The layout of the 24 values in record order, then the other lines.
template <typename Lines>
std::string BuildText(const CachedEntry::Values& values, const Lines& other_lines) {
  size_t size = kLayout.size();
  for (std::string_view value : values) size += value.size();
  for (const auto& line : other_lines) size += kLineBreak.size() + std::string_view(line).size();
  std::string text(size, '\0');
  char* out = text.data();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    out = CopyRun(out, kLayout.piece(i));
    out = CopyRun(out, values[i]);
  }
  out = CopyRun(out, kLayout.piece(kEntryFieldCount));
  for (const auto& line : other_lines) {
    out = CopyRun(out, kLineBreak);
    out = CopyRun(out, line);
  }
  return text;
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

}  // namespace

std::string BuildFltSimSectionText(const FltSimEntry& entry) {
  return BuildText(ValuesOf(entry), std::vector<std::string_view>());
}

std::string BuildFltSimSectionText(const FltSimEntry& entry,
                                   const std::vector<std::string>& other_lines) {
  return BuildText(ValuesOf(entry), other_lines);
}

void AppendFltSimSectionText(const CachedEntry& entry, std::string* text,
                             std::string_view* ui_variation) {
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  // Sized for the longest text the packed entry can give, then cut to what
  // was written: every item has a length byte, and the text adds at most two
  // bytes (a line break) to an item beyond what the layout holds.
  std::string_view rest = entry.packed();
  size_t start = text->size();
  text->resize(start + kLayout.size() + 2 * rest.size());
  char* out = text->data() + start;
  *ui_variation = {};
  size_t field = 0;
  std::string_view item;
  for (; field < kEntryFieldCount && NextPackedItem(&rest, &item); ++field) {
    out = CopyRun(out, kLayout.piece(field));
    out = CopyRun(out, item);
    if (field == kVariation) *ui_variation = item;
  }
  // Only a default-constructed entry holds fewer items: empty values.
  for (; field < kEntryFieldCount; ++field) out = CopyRun(out, kLayout.piece(field));
  out = CopyRun(out, kLayout.piece(kEntryFieldCount));
  while (NextPackedItem(&rest, &item)) {
    out = CopyRun(out, kLineBreak);
    out = CopyRun(out, item);
  }
  text->resize(static_cast<size_t>(out - text->data()));
}

bool IsDefaultVariationValue(std::string_view ui_variation) {
  if (ui_variation.size() != kDefaultVariationMarker.size()) return false;
  for (size_t i = 0; i < ui_variation.size(); ++i) {
    char c = ui_variation[i];
    // Only the value is folded, so the marker constant must stay upper case: "Korven" matches,
    // while "KORVEN " already failed on length.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDefaultVariationMarker[i]) return false;
  }
  return true;
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  return IsDefaultVariationValue(entry.ui_variation);
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
