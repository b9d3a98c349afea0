// Peak memory of one operation, measured in a child process of its own so
// that nothing the benchmark itself holds is counted: the child prepares the
// operation, reads the high-water mark of its resident set, runs the
// operation once and reports how far the mark rose.
#ifndef FLTSIM_BENCH_PEAK_MEMORY_H
#define FLTSIM_BENCH_PEAK_MEMORY_H

#include <cstdint>
#include <map>
#include <string>

#include "bench_files.h"

namespace fltsim::bench {

inline constexpr const char* kPeakMemoryChildFlag = "--peak-memory-child";

// The bytes each operation adds to the peak resident set of a fresh process,
// by operation name, for `file` (which is restored before each child).
std::map<std::string, int64_t> MeasurePeakMemory(const BenchFile& file);

// The child's side: argv after the flag names the operation and the file.
// Prints the rise in bytes; returns the process exit code.
int RunPeakMemoryChild(int argc, char** argv);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_PEAK_MEMORY_H
