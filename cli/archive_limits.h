// How much a repaint's archive may unpack to. Checked on what the archive
// declares before anything is written, and again on the bytes actually
// written while inflating, since a hostile archive may declare anything.
//
// A repaint is a few textures, an aircraft with every livery a few hundred
// megabytes: the limits leave room for the largest and stop an archive of a
// few megabytes from filling a disk with gigabytes.
#ifndef FLTSIM_CLI_ARCHIVE_LIMITS_H
#define FLTSIM_CLI_ARCHIVE_LIMITS_H

#include <cstdint>
#include <string>

namespace fltsim::cli {

inline constexpr uint64_t kMaxArchiveEntries = 10000;
inline constexpr uint64_t kMaxArchiveBytes = uint64_t{2} << 30;  // unpacked, in all
inline constexpr uint64_t kMaxEntryBytes = uint64_t{512} << 20;  // unpacked, one file
// Past kPackingCheckedFrom unpacked bytes, of one file or of the whole
// archive, at most kMaxPacking bytes for each byte packed. Textures pack a
// few to one; a file of zeros packs a thousand to one.
inline constexpr uint64_t kMaxPacking = 100;
inline constexpr uint64_t kPackingCheckedFrom = uint64_t{1} << 20;
// Entries nested deeper are refused (a repaint's are a few folders deep).
inline constexpr size_t kMaxEntryParts = 64;

// The rules in the words of `fltsim import --help`: keep them in step with
// the numbers above.
inline constexpr const char* kArchiveRulesHelp =
    "Archives are refused, and nothing of them is left, with absolute or \"..\"\n"
    "paths, links or devices, names that differ only in letter case (the\n"
    "simulator's folders ignore it), or past these limits, counted on the bytes\n"
    "unpacked: 10,000 entries, 2 GiB in all, 512 MiB in one file, packed tighter\n"
    "than 100:1 (past 1 MiB).\n";

// Why `unpacked` bytes are past the size limits, of the entry `name` or,
// with no name, of the whole archive; empty when they are within them.
std::string SizePastLimits(const std::string& name, uint64_t unpacked);

// Why `unpacked` bytes from at most `packed` are packed tighter than the
// limit allows, of the entry `name` or, with no name, of the whole archive;
// empty when they are not.
std::string PackingPastLimits(const std::string& name, uint64_t unpacked, uint64_t packed);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_ARCHIVE_LIMITS_H
