// Scanning text for line structure 64 bytes at a time.
//
// Parsing a file and checking a section's new text ask the same question of
// every line: could it be a header? Only a line whose first byte is "[" or a
// blank can be one (line_rules.h), and in a real file such lines are a few in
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
#include <string_view>

namespace fltsim::ini {

inline constexpr size_t kScanBlock = 64;

// Bit i stands for byte i of a block.
struct BlockMasks {
  uint64_t cr = 0;
  uint64_t lf = 0;
  uint64_t marked = 0;  // "[", space or tab
};

// The masks of the `size` bytes at `bytes` (at most kScanBlock).
BlockMasks ScanBlock(const char* bytes, size_t size);

// Calls `visit(offset)`, in order, for each line of `text` at or after `from`
// (which must be a line start) whose first byte is "[", a space or a tab.
// With kCheckCrLf, also checks in the same pass that every line break is a
// CR LF pair, and stops with false at the first block where one is not.
template <bool kCheckCrLf, typename Visit>
bool ScanLines(std::string_view text, size_t from, Visit&& visit) {
  uint64_t carried_start = 1;  // a line starts at the first byte of the next block
  uint64_t carried_cr = 0;     // the last block ended with a CR
  for (size_t base = from; base < text.size(); base += kScanBlock) {
    size_t size = text.size() - base < kScanBlock ? text.size() - base : kScanBlock;
    BlockMasks masks = ScanBlock(text.data() + base, size);
    if constexpr (kCheckCrLf) {
      // Each LF must sit right after a CR and each CR right before an LF:
      // the LF mask is the CR mask moved one byte on. In a short last block
      // a final CR expects an LF past the text, which never comes.
      uint64_t expected_lf = (masks.cr << 1) | carried_cr;
      carried_cr = masks.cr >> 63;
      uint64_t past_text = size == kScanBlock ? 0 : ~uint64_t{0} << size;
      if (masks.lf != (expected_lf & ~past_text) || (expected_lf & past_text) != 0) return false;
    }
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
  return carried_cr == 0;
}

template <typename Visit>
void VisitMarkedLineStarts(std::string_view text, size_t from, Visit&& visit) {
  ScanLines<false>(text, from, visit);
}

// VisitMarkedLineStarts from the start of a text whose line breaks must all
// be CR LF pairs; false when one is not (some starts may have been visited).
template <typename Visit>
bool VisitMarkedLineStartsOfCrLfText(std::string_view text, Visit&& visit) {
  return ScanLines<true>(text, 0, visit);
}

// True when every line break in `text` is a CR LF pair.
inline bool OnlyCrLfBreaks(std::string_view text) {
  return VisitMarkedLineStartsOfCrLfText(text, [](size_t) {});
}

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_SCAN_H
