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
template <typename Visit>
void VisitMarkedLineStarts(std::string_view text, size_t from, Visit&& visit) {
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

// True when every line break in `text` is a CR LF pair.
bool OnlyCrLfBreaks(std::string_view text);

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_SCAN_H
