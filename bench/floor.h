// The floor: what any editor must pay at least to make a call's change. It
// reads the whole file and replaces it atomically with exactly the bytes the
// call itself writes (a temporary file beside it written in 1 MiB writes,
// fsync, rename, fsync of the directory), with plain system calls and
// nothing else: no parsing, no copies beyond the one read buffer. The bytes
// to write are the call's own output for that file, taken from one run of the
// call on a copy (floor_outputs.h): a floor that wrote less than the call
// (the file's old bytes, say, where the call lays every variation out anew
// and the file grows) would make the call look slower than it is.
#ifndef FLTSIM_BENCH_FLOOR_H
#define FLTSIM_BENCH_FLOOR_H

#include <string>

namespace fltsim::bench {

// Reads `path` whole and, unless `output` is null (a call that only reads),
// replaces the file with `output`. Throws on any failure: a floor that
// skipped a step would flatter every ratio.
void ReadAndReplace(const std::string& path, const std::string* output);

// The laid-out floor: as ReadAndReplace, but `output` is first copied into
// freshly allocated memory, the least that an editor which builds its new
// file as one string in memory must add. What it costs more than the floor
// is mostly the faults of those fresh pages.
void ReadLayOutAndReplace(const std::string& path, const std::string& output);

// The floor's read: the whole file, in as few reads as the system allows.
std::string ReadWhole(const std::string& path);

// The warm table's floor: reads `path` and writes the same bytes back.
void ReadAndRewriteAtomically(const std::string& path);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FLOOR_H
