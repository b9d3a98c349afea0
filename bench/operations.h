// The operations of the warm benchmark, called through the core in this
// process (the first calls go through the shared library: first_call.h).
//
// The entry cache is process-wide and outlives calls, so what a call costs
// depends on what came before it. Every cache operation here starts as
// close to an installer's first call as one process allows: with an empty
// cache, so an add or a delete includes loading the file. The cache is
// emptied (and the file restored) before each measured call, outside the
// measured time; code, allocator and page cache stay warm.
#ifndef FLTSIM_BENCH_OPERATIONS_H
#define FLTSIM_BENCH_OPERATIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "ini/document.h"

namespace fltsim::bench {

// What an operation keeps between its unmeasured preparation and its
// measured run.
struct OperationState {
  std::string text;
  ini::Document document;
  bool parsed = false;
};

struct Operation {
  std::string_view name;
  // Unmeasured: brings the state and the cache to where a call starts.
  void (*prepare)(const BenchFile& file, OperationState* state);
  // Measured. Throws when the call fails: a failing call is no measurement.
  void (*run)(const BenchFile& file, OperationState* state);
};

// The floor first, then the engine alone, then the library's operations.
const std::vector<Operation>& Operations();

// The operation of that name, or null.
const Operation* FindOperation(std::string_view name);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_OPERATIONS_H
