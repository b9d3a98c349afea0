// Reading the items of a packed CachedEntry: each is its length (LEB128:
// seven bits a byte, low bits first, the high bit set on all bytes but the
// last), then its bytes.
#ifndef FLTSIM_ENTRIES_PACKED_ITEMS_H
#define FLTSIM_ENTRIES_PACKED_ITEMS_H

#include <cstddef>
#include <string_view>

namespace fltsim {

// Splits the first item off *rest; false at the end of the packed text.
// Inline: a rewrite reads every item of every cached variation.
inline bool NextPackedItem(std::string_view* rest, std::string_view* item) {
  // Most items are shorter than 128 bytes: one length byte.
  if (!rest->empty() && static_cast<unsigned char>(rest->front()) < 0x80) {
    size_t length = static_cast<unsigned char>(rest->front());
    *item = rest->substr(1, length);
    rest->remove_prefix(1 + item->size());
    return true;
  }
  size_t length = 0;
  size_t i = 0;
  for (int shift = 0; i < rest->size(); shift += 7) {
    auto byte = static_cast<unsigned char>((*rest)[i++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      *item = rest->substr(i, length);
      rest->remove_prefix(i + item->size());
      return true;
    }
  }
  return false;
}

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_PACKED_ITEMS_H
