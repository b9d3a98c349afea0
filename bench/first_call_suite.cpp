/*
 * Times operations against floor calls of the same file and reduces the samples to medians. The
 * two Measure functions differ in what takes turns, files or operations; both hand each turn to
 * TakePair, which adds a full set of samples to a PairedSamples or, on failure, none. Summarise
 * then reduces each set, and WrittenBytes looks up the output that the shared FloorOutputs already
 * keeps from the first turn.
 */
#include "first_call_suite.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "first_call.h"

namespace fltsim::bench {
namespace {

// Sorts its own copy, so the caller's lists stay in run order. {4, 1, 2, 3} gives (2 + 3) / 2 =
// 2.5; for int64_t the halving truncates, so {1, 2} gives 1. No samples give zero.
template <typename T>
T Median(std::vector<T> values) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

// The file holding what `operation` writes on `file`, "" for a call that
// only reads; null when the call failed.
const std::string* FloorOutput(const BenchFile& file, std::string_view operation,
                               FloorOutputs* outputs) {
  // Static because its address is returned and must stay valid after this function ends.
  static const std::string kReadsOnly;
  if (!OperationWrites(operation)) return &kReadsOnly;
  // Runs only on the first request for this file and operation; the time it took is discarded.
  return outputs->PathFor(file, std::string(operation),
                          [&] { return MeasureFirstCall(file, operation).succeeded; });
}

// The laid-out floor, when there is one, comes first, so that the floor is
// still the call's neighbour.
void TakePair(const BenchFile& file, std::string_view operation, FloorOutputs* outputs,
              bool with_laid_out, PairedSamples* samples) {
  const std::string* output = FloorOutput(file, operation, outputs);
  // FloorOutputs remembers the failure, so every later repetition ends here too and the summary
  // shows 0 runs.
  if (output == nullptr) {
    samples->error = "the call failed when it was run for its floor's output";
    return;
  }
  FirstCall laid_out;
  if (with_laid_out) {
    Restore(file);
    laid_out = MeasureFirstCall(file, kLaidOutFloor, *output);
  }
  Restore(file);
  FirstCall floor = MeasureFirstCall(file, kFloor, *output);
  // The floor has just written the call's own output; without this the call would start from a
  // file that already holds its change.
  Restore(file);
  FirstCall call = MeasureFirstCall(file, operation);
  // Without a laid-out floor, laid_out is still default-constructed and its succeeded says
  // nothing.
  bool laid_out_failed = with_laid_out && !laid_out.succeeded;
  if (laid_out_failed || !floor.succeeded || !call.succeeded) {
    // Only the first failure is kept, looked for in the order the calls ran. The whole turn is
    // dropped, so the lists keep equal lengths.
    if (samples->error.empty()) {
      samples->error = laid_out_failed   ? laid_out.error
                       : floor.succeeded ? call.error
                                         : floor.error;
    }
    return;
  }
  samples->Add(call.seconds, floor.seconds, call.peak_growth);
  if (with_laid_out) samples->AddLaidOut(laid_out.seconds, floor.seconds, call.seconds);
}

// Gives -1 both for a call that only reads and for one that failed.
int64_t WrittenBytes(const BenchFile& file, std::string_view operation, FloorOutputs* outputs) {
  if (!OperationWrites(operation)) return -1;
  const std::string* output = FloorOutput(file, operation, outputs);
  return output == nullptr ? -1 : static_cast<int64_t>(std::filesystem::file_size(*output));
}

}  // namespace

// The ratio is taken pair by pair: calls of 2 and 6 s after floors of 1 and 4 s give 2 and 1.5,
// median 1.75, where dividing the medians would give 1.6.
void PairedSamples::Add(double call, double floor, int64_t peak) {
  seconds.push_back(call);
  floor_seconds.push_back(floor);
  ratios.push_back(call / floor);
  peaks.push_back(peak);
}

// With 3, 2 and 6 s in parameter order, the ratios are 3 / 2 = 1.5 and 6 / 3 = 2; their product is
// the call's ratio to the plain floor, 3.
void PairedSamples::AddLaidOut(double laid_out, double floor, double call) {
  laid_out_seconds.push_back(laid_out);
  laid_out_floor_ratios.push_back(laid_out / floor);
  laid_out_ratios.push_back(call / laid_out);
}

FirstCallSummary Summarise(const BenchFile& file, std::string_view operation,
                           const PairedSamples& samples) {
  FirstCallSummary summary;
  summary.operation = std::string(operation);
  summary.file = file.label;
  summary.file_bytes = file.pristine.size();
  summary.runs = static_cast<int>(samples.seconds.size());
  summary.error = samples.error;
  // One successful run is enough to keep this false.
  summary.refused = summary.runs == 0 && file.shared_titles;
  summary.seconds = Median(samples.seconds);
  summary.floor_seconds = Median(samples.floor_seconds);
  summary.floor_ratio = Median(samples.ratios);
  summary.peak_growth = Median(samples.peaks);
  summary.laid_out_seconds = Median(samples.laid_out_seconds);
  summary.laid_out_floor_ratio = Median(samples.laid_out_floor_ratios);
  summary.laid_out_ratio = Median(samples.laid_out_ratios);
  return summary;
}

std::vector<FirstCallSummary> MeasureAlternatingFirstCalls(
    const std::vector<const BenchFile*>& files, std::string_view operation, int repetitions,
    FloorOutputs* outputs) {
  std::vector<PairedSamples> per_file(files.size());
  for (int run = 0; run < repetitions; ++run) {
    for (size_t i = 0; i < files.size(); ++i) {
      // No laid-out floor here, so those fields of the summaries stay 0.
      TakePair(*files[i], operation, outputs, false, &per_file[i]);
    }
  }
  std::vector<FirstCallSummary> summaries;
  for (size_t i = 0; i < files.size(); ++i) {
    Restore(*files[i]);
    summaries.push_back(Summarise(*files[i], operation, per_file[i]));
    summaries.back().written_bytes = WrittenBytes(*files[i], operation, outputs);
  }
  return summaries;
}

std::vector<FirstCallSummary> MeasureAllFirstCalls(const std::vector<BenchFile>& files,
                                                   const std::vector<std::string_view>& operations,
                                                   int repetitions, FloorOutputs* outputs,
                                                   const WithLaidOutFloor& laid_out) {
  std::vector<FirstCallSummary> summaries;
  for (const BenchFile& file : files) {
    std::cerr << "first calls: " << file.label << "\n";
    std::vector<PairedSamples> per_operation(operations.size());
    // Repetition by repetition across the operations, so that a slow spell
    // of the disk falls on all of them rather than on one.
    for (int run = 0; run < repetitions; ++run) {
      for (size_t i = 0; i < operations.size(); ++i) {
        // An empty std::function tests false; calling it would throw.
        bool with_laid_out = laid_out && laid_out(operations[i], file.label);
        TakePair(file, operations[i], outputs, with_laid_out, &per_operation[i]);
      }
    }
    // The last call may have left its change in the file.
    Restore(file);
    for (size_t i = 0; i < operations.size(); ++i) {
      summaries.push_back(Summarise(file, operations[i], per_operation[i]));
      summaries.back().written_bytes = WrittenBytes(file, operations[i], outputs);
    }
  }
  return summaries;
}

}  // namespace fltsim::bench
