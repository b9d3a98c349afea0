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

// Appends to *text the layout of the 24 values in record order, then the
// other lines; `visit_others(f)` calls f with each of those in order.
template <typename VisitOthers>
void AppendText(const CachedEntry::Values& values, const VisitOthers& visit_others,
                std::string* text) {
  size_t size = kLayout.size();
  for (std::string_view value : values) size += value.size();
  visit_others([&size](std::string_view line) { size += kLineBreak.size() + line.size(); });
  // Sized once and filled by copies: this runs for every variation of every
  // rewrite.
  size_t start = text->size();
  text->resize(start + size);
  char* out = text->data() + start;
  auto put = [&out](std::string_view part) { out = CopyRun(out, part); };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    put(kLayout.piece(i));
    put(values[i]);
  }
  put(kLayout.piece(kEntryFieldCount));
  visit_others([&put](std::string_view line) {
    put(kLineBreak);
    put(line);
  });
}

template <typename Lines>
std::string BuildText(const CachedEntry::Values& values, const Lines& other_lines) {
  std::string text;
  AppendText(
      values,
      [&other_lines](const auto& f) {
        for (const auto& line : other_lines) f(line);
      },
      &text);
  return text;
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

bool IsDefaultVariationName(std::string_view variation) {
  if (variation.size() != kDefaultVariationMarker.size()) return false;
  for (size_t i = 0; i < variation.size(); ++i) {
    char c = variation[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDefaultVariationMarker[i]) return false;
  }
  return true;
}

}  // namespace

std::string BuildFltSimSectionText(const FltSimEntry& entry) {
  return BuildText(ValuesOf(entry), std::vector<std::string_view>());
}

std::string BuildFltSimSectionText(const FltSimEntry& entry,
                                   const std::vector<std::string>& other_lines) {
  return BuildText(ValuesOf(entry), other_lines);
}

std::string BuildFltSimSectionText(const CachedEntry& entry) {
  std::string text;
  std::string_view ui_variation;
  AppendFltSimSectionText(entry, &text, &ui_variation);
  return text;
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
  return IsDefaultVariationName(ui_variation);
}

bool IsDefaultVariation(const CachedEntry& entry) { return IsDefaultVariation(entry.values()); }

bool IsDefaultVariation(const CachedEntry::Values& values) {
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  return IsDefaultVariationName(values[kVariation]);
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  return IsDefaultVariationName(entry.ui_variation);
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
