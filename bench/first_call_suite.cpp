/*
 * Repeats first calls and condenses them to medians. TakePair runs the floor and then the
 * operation on a freshly restored file and adds both to a Samples; Summarise turns each Samples
 * into one summary. MeasureAlternatingFirstCalls rotates over files for one operation,
 * MeasureAllFirstCalls over operations for one file. Both leave the working copies restored when
 * they return normally.
 */
#include "first_call_suite.h"

#include <algorithm>
#include <iostream>

#include "first_call.h"

namespace fltsim::bench {
namespace {

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 9 gives 3, and
// integers round toward zero. No values give 0, which is what a summary without runs holds.
template <typename T>
T Median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

// The calls of one operation on one file, and the floor calls paired with
// them.
struct Samples {
  // Parallel vectors: the same index in each comes from the same pair.
  std::vector<double> seconds, floor_seconds, ratios;
  std::vector<int64_t> peaks, floor_peaks;
  int failures = 0;
  std::string error;
};

void TakePair(const BenchFile& file, std::string_view operation, Samples* samples) {
  Restore(file);
  FirstCall floor = MeasureFirstCall(file, kFloor);
  // The floor rewrites the file too, so the operation needs its own restore to start from the same
  // state.
  Restore(file);
  FirstCall call = MeasureFirstCall(file, operation);
  // If either call failed the whole pair is dropped, which keeps the vectors equal in length. The
  // first error is kept, and the floor's is preferred when both failed.
  if (!floor.succeeded || !call.succeeded) {
    ++samples->failures;
    if (samples->error.empty()) samples->error = floor.succeeded ? call.error : floor.error;
    return;
  }
  samples->seconds.push_back(call.seconds);
  samples->floor_seconds.push_back(floor.seconds);
  // Divided within the pair, so a slow moment of the disk that hits both calls largely cancels
  // out. Calls of 2, 9 and 4 ms over floors of 1, 6 and 4 ms have a median ratio of 1.5, while the
  // ratio of their medians is 1.
  samples->ratios.push_back(call.seconds / floor.seconds);
  samples->peaks.push_back(call.peak_growth);
  samples->floor_peaks.push_back(floor.peak_growth);
}

FirstCallSummary Summarise(const BenchFile& file, std::string_view operation,
                           const Samples& samples) {
  FirstCallSummary summary;
  summary.operation = std::string(operation);
  summary.file = file.label;
  summary.file_bytes = file.pristine.size();
  summary.runs = static_cast<int>(samples.seconds.size());
  summary.error = samples.error;
  // Inferred from the outcome: a file with shared titles counts as refused only if no run
  // succeeded.
  summary.refused = summary.runs == 0 && file.shared_titles;
  summary.seconds = Median(samples.seconds);
  summary.floor_seconds = Median(samples.floor_seconds);
  summary.floor_ratio = Median(samples.ratios);
  summary.peak_growth = Median(samples.peaks);
  return summary;
}

}  // namespace

std::vector<FirstCallSummary> MeasureAlternatingFirstCalls(
    const std::vector<const BenchFile*>& files, std::string_view operation, int repetitions) {
  // One entry for each file at the same index. The summaries come back in that order, which
  // CompareFolders relies on.
  std::vector<Samples> per_file(files.size());
  for (int run = 0; run < repetitions; ++run) {
    for (size_t i = 0; i < files.size(); ++i) TakePair(*files[i], operation, &per_file[i]);
  }
  std::vector<FirstCallSummary> summaries;
  for (size_t i = 0; i < files.size(); ++i) {
    Restore(*files[i]);
    summaries.push_back(Summarise(*files[i], operation, per_file[i]));
  }
  return summaries;
}

std::vector<FirstCallSummary> MeasureAllFirstCalls(const std::vector<BenchFile>& files,
                                                   const std::vector<std::string_view>& operations,
                                                   int repetitions) {
  std::vector<FirstCallSummary> summaries;
  for (const BenchFile& file : files) {
    std::cerr << "first calls: " << file.label << "\n";
    std::vector<Samples> per_operation(operations.size());
    // Repetition by repetition across the operations, so that a slow spell
    // of the disk falls on all of them rather than on one.
    for (int run = 0; run < repetitions; ++run) {
      for (size_t i = 0; i < operations.size(); ++i) {
        TakePair(file, operations[i], &per_operation[i]);
      }
    }
    Restore(file);
    // The floor's row pools the floor calls taken before every operation: three operations with
    // five repetitions give up to 15 runs.
    Samples floor;
    for (const Samples& samples : per_operation) {
      floor.seconds.insert(floor.seconds.end(), samples.floor_seconds.begin(),
                           samples.floor_seconds.end());
      floor.peaks.insert(floor.peaks.end(), samples.floor_peaks.begin(),
                         samples.floor_peaks.end());
    }
    // The floor is its own reference, so its floor time equals its time and each ratio is 1.
    floor.floor_seconds = floor.seconds;
    floor.ratios.assign(floor.seconds.size(), 1.0);
    summaries.push_back(Summarise(file, kFloor, floor));
    for (size_t i = 0; i < operations.size(); ++i) {
      summaries.push_back(Summarise(file, operations[i], per_operation[i]));
    }
  }
  return summaries;
}

}  // namespace fltsim::bench
