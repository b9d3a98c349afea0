// The benchmark runs some measurements in fresh copies of itself: a fresh
// process is what an installer calls the library from, with an empty entry
// cache, cold allocator and nothing of the benchmark's own memory.
#ifndef FLTSIM_BENCH_CHILD_PROCESS_H
#define FLTSIM_BENCH_CHILD_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace fltsim::bench {

// What a child printed on its standard output, and whether it exited 0.
struct ChildResult {
  bool succeeded = false;
  std::string output;
};

// Executes `program` with `arguments` and waits for it. The child's
// standard error passes through to ours.
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// RunProgram of this program (/proc/self/exe).
ChildResult RunSelf(const std::vector<std::string>& arguments);

// The high-water mark of this process image's resident set, in bytes. Not
// getrusage's ru_maxrss: Linux carries that over exec from the forked copy
// of the parent, so a child would start at the benchmark's own peak and a
// call smaller than that would show no rise at all. VmHWM belongs to the
// image that exec created.
int64_t PeakResidentBytes();

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_CHILD_PROCESS_H
