// The floor: what any editor of the file must pay at least. It reads the
// whole file and writes the same bytes back atomically (a temporary file
// beside it, fsync, rename, fsync of the directory) with plain system calls
// and nothing else: no parsing, no copies beyond the one read buffer.
#ifndef FLTSIM_BENCH_FLOOR_H
#define FLTSIM_BENCH_FLOOR_H

#include <string>

namespace fltsim::bench {

// Reads `path` and replaces it with the same bytes. Throws on any failure:
// a floor that skipped a step would flatter every ratio.
void ReadAndRewriteAtomically(const std::string& path);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FLOOR_H
