// The first calls of every operation on a set of files, each paired with a
// floor call of the same file in a fresh process just before it (the floor
// writing what the call writes: floor.h), several times over, summarised by
// medians.
#ifndef FLTSIM_BENCH_FIRST_CALL_SUITE_H
#define FLTSIM_BENCH_FIRST_CALL_SUITE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "floor_outputs.h"

namespace fltsim::bench {

struct FirstCallSummary {
  std::string operation;
  std::string file;  // its label
  size_t file_bytes = 0;
  int64_t written_bytes = -1;  // what the call (and its floor) writes; -1: nothing
  int runs = 0;                // that succeeded
  std::string error;           // the first failure, if a call failed
  // Every call failed on a file whose variations share a title, which the
  // library's rules refuse for adds and deletes: expected, not a miss.
  bool refused = false;
  // Medians over the runs. floor_ratio is the median of each call's ratio to
  // the floor just before it, which follows the call rather than the disk's
  // drift between runs.
  double seconds = 0;
  double floor_seconds = 0;
  double floor_ratio = 0;
  int64_t peak_growth = 0;
  // Against the laid-out floor, where it was measured (0 elsewhere): its
  // median, its own ratio to the floor and the call's ratio to it, each a
  // median of the pairs' ratios as floor_ratio is.
  double laid_out_seconds = 0;
  double laid_out_floor_ratio = 0;
  double laid_out_ratio = 0;
};

// The calls of one operation on one file, and the floor calls paired with
// them, in seconds.
struct PairedSamples {
  std::vector<double> seconds, floor_seconds, ratios;
  std::vector<int64_t> peaks;
  std::vector<double> laid_out_seconds, laid_out_floor_ratios, laid_out_ratios;
  std::string error;  // the first failure
  void Add(double call, double floor, int64_t peak = 0);
  void AddLaidOut(double laid_out, double floor, double call);
};

FirstCallSummary Summarise(const BenchFile& file, std::string_view operation,
                           const PairedSamples& samples);

// Whether the calls of an operation on a file (by its label) get a laid-out
// floor too.
using WithLaidOutFloor = std::function<bool(std::string_view operation, const std::string& file)>;

// `operation` on each of `files` `repetitions` times, each call on the
// restored file after a floor call of its own; the files take turns, so that
// a slow spell of the disk falls on all of them. A summary per file.
std::vector<FirstCallSummary> MeasureAlternatingFirstCalls(
    const std::vector<const BenchFile*>& files, std::string_view operation, int repetitions,
    FloorOutputs* outputs);

// Every one of `operations` on every file.
std::vector<FirstCallSummary> MeasureAllFirstCalls(const std::vector<BenchFile>& files,
                                                   const std::vector<std::string_view>& operations,
                                                   int repetitions, FloorOutputs* outputs,
                                                   const WithLaidOutFloor& laid_out = {});

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FIRST_CALL_SUITE_H
