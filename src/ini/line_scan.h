// Scanning text for line structure 64 bytes at a time.
//
// Parsing a file asks of every line: could it be a header? Only a line whose
// first byte is "[" or a blank can be one (line_rules.h), and in a real file such lines are a few in
// a hundred. Finding them line by line costs a call, a scan and a mispredicted
// loop exit per line; here one pass builds bit masks of the bytes that matter
// for 64 bytes at once, derives where lines start from them, and leaves only
// the marked lines to be looked at. Lines split exactly as NextLine splits
// them: at CR LF, LF or a lone CR.
#ifndef FLTSIM_INI_LINE_SCAN_H
#define FLTSIM_INI_LINE_SCAN_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ini/line_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fltsim::ini {

inline constexpr size_t kScanBlock = 64;

// "[" or a blank that does not end the line: the first byte of every header.
inline bool CouldStartHeader(char first) {
  return first == '[' || IsBlankInLine(first);
}

// Bit i stands for byte i of a block.
struct BlockMasks {
  uint64_t cr = 0;
  uint64_t lf = 0;
  uint64_t marked = 0;  // "[" or a blank other than CR and LF
};

#if defined(__SSE2__)
// The masks of 64 readable bytes: four 16-byte compares per kind of byte.
inline BlockMasks ScanFullBlock(const char* bytes) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i range_size = _mm_set1_epi8('\r' - '\t');
  const __m128i end_of_file = _mm_set1_epi8('\x1a');
  BlockMasks masks;
  for (int part = 0; part < 4; ++part) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    auto bits = [&block](__m128i byte) {
      return static_cast<uint64_t>(static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(block, byte))));
    };
    // The blanks (line_rules.h) are 0x09-0x0D, 0x1A and space: the range
    // in one unsigned compare, its CR and LF taken out below.
    __m128i from_tab = _mm_sub_epi8(block, tab);
    __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, range_size), from_tab);
    __m128i marked = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, bracket), _mm_cmpeq_epi8(block, space)),
        _mm_or_si128(_mm_cmpeq_epi8(block, end_of_file), in_range));
    int shift = 16 * part;
    masks.cr |= bits(cr) << shift;
    masks.lf |= bits(lf) << shift;
    masks.marked |=
        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marked))) << shift;
  }
  masks.marked &= ~(masks.cr | masks.lf);
  return masks;
}

// The masks of the `size` bytes at `bytes` (at most kScanBlock). Inline: the
// scan calls it for every 64 bytes of the file.
inline BlockMasks ScanBlock(const char* bytes, size_t size) {
  if (size == kScanBlock) return ScanFullBlock(bytes);
  // The short last block is copied into a full one of NULs, which mark
  // nothing.
  alignas(16) char padded[kScanBlock] = {};
  std::memcpy(padded, bytes, size);
  return ScanFullBlock(padded);
}

// Calls `visit(offset)`, in order, for each line of `text` at or after `from`
// (which must be a line start) whose first byte could start a header
// (CouldStartHeader).
template <typename Visit>
void ScanLinesByBlocks(std::string_view text, size_t from, Visit&& visit) {
  uint64_t carried_start = 1;  // a line starts at the first byte of the next block
  for (size_t base = from; base < text.size(); base += kScanBlock) {
    size_t size = text.size() - base < kScanBlock ? text.size() - base : kScanBlock;
    BlockMasks masks = ScanBlock(text.data() + base, size);
    // A line starts after each CR and LF. After the CR of a CR LF this
    // also names the LF's position, which is harmless: an LF is never
    // marked, and the line that follows starts after it.
    uint64_t ends = masks.lf | masks.cr;
    uint64_t starts = (ends << 1) | carried_start;
    carried_start = ends >> 63;
    for (uint64_t marked = starts & masks.marked; marked != 0; marked &= marked - 1) {
      visit(base + static_cast<size_t>(std::countr_zero(marked)));
    }
  }
}
#endif

// The same, line by line: where SSE2 is missing (the 32-bit Windows build),
// building a block's masks costs more than finding each line's end a word
// at a time.
template <typename Visit>
void ScanLinesOneByOne(std::string_view text, size_t from, Visit&& visit) {
  for (size_t start = from; start < text.size();) {
    std::string_view rest = text.substr(start);
    char first = rest.front();
    if (CouldStartHeader(first)) visit(start);
    size_t end = FindLineBreak(rest);
    if (end == std::string_view::npos) break;
    bool cr_lf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
    start += end + (cr_lf ? 2 : 1);
  }
}

template <typename Visit>
void VisitMarkedLineStarts(std::string_view text, size_t from, Visit&& visit) {
#if defined(__SSE2__)
  ScanLinesByBlocks(text, from, visit);
#else
  ScanLinesOneByOne(text, from, visit);
#endif
}

// NextLine that also gives the position of the line's first "=" in
// *equals (npos when it has none), and whether the line holds a NUL byte
// (which ends a name or value, line_rules.h) in *holds_nul. Reading a record
// splits every line of a section and then looks for the "=" of almost each
// one: one pass over the line finds all three, sixteen bytes at a time with
// SSE2.
inline std::string_view NextLineWithEquals(std::string_view* rest, size_t* equals,
                                           bool* holds_nul) {
  std::string_view text = *rest;
  const char* bytes = text.data();
  size_t i = 0;
  size_t first_equals = std::string_view::npos;
  size_t end = std::string_view::npos;
  bool nul = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i equals_sign = _mm_set1_epi8('=');
  for (; i + 16 <= text.size(); i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto breaks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    auto signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, equals_sign)));
    auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)));
    // Only a sign or a NUL before the line's break belongs to it.
    if (breaks != 0) {
      unsigned before_break = (breaks & (0u - breaks)) - 1;
      signs &= before_break;
      nuls &= before_break;
    }
    nul = nul || nuls != 0;
    if (first_equals == std::string_view::npos && signs != 0) {
      first_equals = i + static_cast<size_t>(std::countr_zero(signs));
    }
    if (breaks != 0) {
      end = i + static_cast<size_t>(std::countr_zero(breaks));
      break;
    }
  }
#endif
  if (end == std::string_view::npos) {
    for (; i < text.size(); ++i) {
      char c = bytes[i];
      if (c == '\r' || c == '\n') {
        end = i;
        break;
      }
      if (c == '=' && first_equals == std::string_view::npos) first_equals = i;
      if (c == '\0') nul = true;
    }
  }
  *equals = first_equals;
  *holds_nul = nul;
  if (end == std::string_view::npos) {
    *rest = {};
    return text;
  }
  size_t next = end + 1;
  if (bytes[end] == '\r' && next < text.size() && bytes[next] == '\n') ++next;
  // (Views from pointers: both bounds are inside the text.)
  *rest = std::string_view(bytes + next, text.size() - next);
  return std::string_view(bytes, end);
}

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_SCAN_H
