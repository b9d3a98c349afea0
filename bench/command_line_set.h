// `fltsim set` as a person runs it: the whole process, from its start to its
// exit, timed by the benchmark, against a floor process
// (floor_process.cpp) that does the floor's work on the same file and
// writes the same bytes, just before it; medians of paired runs.
#ifndef FLTSIM_BENCH_COMMAND_LINE_SET_H
#define FLTSIM_BENCH_COMMAND_LINE_SET_H

#include <string>

#include "bench_files.h"
#include "first_call_suite.h"
#include "floor_outputs.h"

namespace fltsim::bench {

inline constexpr const char* kCommandLineSet = "fltsim set";

// `command_line` set FILE TITLE atc_id=N4711 --quiet on the middle variation
// of `file`, `repetitions` times, each after a run of `floor_program`.
FirstCallSummary MeasureCommandLineSet(const std::string& command_line,
                                       const std::string& floor_program, const BenchFile& file,
                                       int repetitions, FloorOutputs* outputs);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_COMMAND_LINE_SET_H
