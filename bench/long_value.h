// Files whose one variation holds a very long description with a match every
// few bytes, for substitution: a search-and-replace that moved the rest of
// the value at each match would grow with the square of its length, which
// only values this long show. Two lengths a tenfold apart show the growth
// (no goal checks it: the shorter one's time is mostly the flush to disk).
#ifndef FLTSIM_BENCH_LONG_VALUE_H
#define FLTSIM_BENCH_LONG_VALUE_H

#include <string>
#include <vector>

#include "bench_files.h"
#include "operations.h"

namespace fltsim::bench {

// The two files, the shorter first, written into `directory`.
std::vector<BenchFile> MakeLongValueFiles(const std::string& directory);

// ReplaceIniItem on that description: a match in every five bytes (about a
// million in 5 MB), each replaced by a longer text.
const Operation& ReplaceInLongValue();

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_LONG_VALUE_H
