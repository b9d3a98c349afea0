// The fixed text of a written variation section, as 25 pieces built at
// compile time: before each of the 24 values its line's start ("key=",
// after the line break that ends the previous line and, for engine_variant,
// the opening comment line), and after the last value the closing comment
// line. A section's text is piece 0, value 0, piece 1, ... value 23,
// piece 24, then each other line after a line break.
#ifndef FLTSIM_ENTRIES_LAYOUT_PIECES_H
#define FLTSIM_ENTRIES_LAYOUT_PIECES_H

#include <array>
#include <cstddef>
#include <string_view>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"

namespace fltsim {

inline constexpr std::string_view kLayoutLineBreak = "\r\n";

struct LayoutPieces {
  static constexpr size_t kCount = kEntryFields.size() + 1;
  std::array<char, 768> bytes{};
  std::array<size_t, kCount + 1> begin{};  // piece i is [begin[i], begin[i + 1])
  constexpr std::string_view piece(size_t i) const {
    return std::string_view(bytes.data() + begin[i], begin[i + 1] - begin[i]);
  }
  // All pieces in order: the text of a record whose values are all empty.
  constexpr std::string_view all() const { return std::string_view(bytes.data(), size()); }
  constexpr size_t size() const { return begin[kCount]; }
};

constexpr LayoutPieces BuildLayoutPieces() {
  LayoutPieces pieces;
  size_t used = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) pieces.bytes[used++] = c;
  };
  for (size_t i = 0; i < kEntryFields.size(); ++i) {
    pieces.begin[i] = used;
    if (i > 0) put(kLayoutLineBreak);
    if (kEntryFields[i].member == &FltSimEntry::engine_variant) {
      put(kAddedVariablesBegin);
      put(kLayoutLineBreak);
    }
    put(kEntryKeys[i]);
    put("=");
  }
  pieces.begin[kEntryFields.size()] = used;
  put(kLayoutLineBreak);
  put(kAddedVariablesEnd);
  pieces.begin[LayoutPieces::kCount] = used;
  return pieces;
}

inline constexpr LayoutPieces kLayout = BuildLayoutPieces();

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_LAYOUT_PIECES_H
