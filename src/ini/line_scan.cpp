/*
 * Sorts a short block's bytes into bit masks, bit i standing for byte i.
 */
#include "ini/line_scan.h"

namespace fltsim::ini {

BlockMasks ScanShortBlock(const char* bytes, size_t size) {
  BlockMasks masks;
  for (size_t i = 0; i < size; ++i) {
    // Shifting by 64 or more is undefined, so size must not exceed 64.
    uint64_t bit = uint64_t{1} << i;
    switch (bytes[i]) {
      case '\r': masks.cr |= bit; break;
      case '\n': masks.lf |= bit; break;
      case '[':
      case ' ':
      case '\t': masks.marked |= bit; break;
      default: break;
    }
  }
  return masks;
}

}  // namespace fltsim::ini
