#include "ini/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fltsim::ini {
namespace {

#if defined(__SSE2__)
// The masks of 64 readable bytes: four 16-byte compares per kind of byte.
BlockMasks ScanFullBlock(const char* bytes) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  BlockMasks masks;
  for (int part = 0; part < 4; ++part) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    auto bits = [&block](__m128i byte) {
      return static_cast<uint64_t>(static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(block, byte))));
    };
    __m128i marked = _mm_or_si128(_mm_cmpeq_epi8(block, bracket),
                                  _mm_or_si128(_mm_cmpeq_epi8(block, space),
                                               _mm_cmpeq_epi8(block, tab)));
    int shift = 16 * part;
    masks.cr |= bits(cr) << shift;
    masks.lf |= bits(lf) << shift;
    masks.marked |=
        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marked))) << shift;
  }
  return masks;
}
#endif

BlockMasks ScanBytes(const char* bytes, size_t size) {
  BlockMasks masks;
  for (size_t i = 0; i < size; ++i) {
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

}  // namespace

BlockMasks ScanBlock(const char* bytes, size_t size) {
#if defined(__SSE2__)
  if (size == kScanBlock) return ScanFullBlock(bytes);
#endif
  return ScanBytes(bytes, size);  // the short last block of a text, or no SSE2
}

}  // namespace fltsim::ini
