// fltsim_bench: every operation on every benchmark file, against the floor.
//
//   fltsim_bench [--no-peak-memory] [Google Benchmark flags]
//
// Measures the time of each operation per file (real time: the calls wait
// for the disk), its ratio to the floor of the same file and its throughput;
// then the peak memory of each operation on the largest generated file; and
// prints a summary table and the goals. Exits 1 when a goal was missed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench_files.h"
#include "floor.h"
#include "floor_reporter.h"
#include "long_value.h"
#include "operations.h"
#include "peak_memory.h"

namespace fltsim::bench {
namespace {

const std::vector<int> kGeneratedSizes = {10, 100, 1000, 10000};
constexpr const char* kPeakFile = "generated/10000";

void Measure(benchmark::State& state, const BenchFile& file, const Operation& operation) {
  OperationState operation_state;
  // The disk's speed drifts over minutes, so a floor measured on its own,
  // at another time than the operation, makes a poor yardstick: before each
  // measured call one floor call of the same file is timed apart, and the
  // ratio is taken to those (kFloorAlongside).
  bool pair = operation.name != "floor";
  double floor_seconds = 0;
  try {
    for (auto _ : state) {
      state.PauseTiming();
      Restore(file);
      if (pair) {
        auto start = std::chrono::steady_clock::now();
        ReadAndRewriteAtomically(file.path);
        floor_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      operation.prepare(file, &operation_state);
      state.ResumeTiming();
      operation.run(file, &operation_state);
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.pristine.size()));
  if (pair) {
    state.counters[kFloorAlongside] =
        benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
  }
}

int Run(int argc, char** argv) {
  bool peak_memory = true;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-peak-memory") == 0) {
      peak_memory = false;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  ScratchDirectory scratch;
  std::vector<BenchFile> files = MakeAllBenchFiles(scratch.path(), FLTSIM_BENCH_CORPUS,
                                                   kGeneratedSizes);
  std::vector<BenchFile> long_values = MakeLongValueFiles(scratch.path());
  std::map<std::string, size_t> sizes;
  for (const BenchFile& file : long_values) sizes[file.label] = file.pristine.size();
  std::map<std::string, int64_t> peaks;
  for (const BenchFile& file : files) {
    sizes[file.label] = file.pristine.size();
    if (peak_memory && file.label == kPeakFile) peaks = MeasurePeakMemory(file);
  }

  FloorReporter reporter(sizes, kPeakFile, peaks);
  for (const BenchFile& file : files) {
    for (const Operation& operation : Operations()) {
      std::string name = std::string(operation.name) + "/" + file.label;
      reporter.Describe(name, std::string(operation.name), file.label);
      benchmark::RegisterBenchmark(name.c_str(), [&file, &operation](benchmark::State& state) {
        Measure(state, file, operation);
      })->UseRealTime()->Unit(benchmark::kMicrosecond);
    }
  }
  // Substitution in one very long value: only the floor and that operation.
  for (const BenchFile& file : long_values) {
    for (const Operation* operation : {FindOperation("floor"), &ReplaceInLongValue()}) {
      std::string name = std::string(operation->name) + "/" + file.label;
      reporter.Describe(name, std::string(operation->name), file.label);
      benchmark::RegisterBenchmark(name.c_str(), [&file, operation](benchmark::State& state) {
        Measure(state, file, *operation);
      })->UseRealTime()->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.all_goals_met() ? 0 : 1;
}

}  // namespace
}  // namespace fltsim::bench

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], fltsim::bench::kPeakMemoryChildFlag) == 0) {
    return fltsim::bench::RunPeakMemoryChild(argc - 2, argv + 2);
  }
  try {
    return fltsim::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "fltsim_bench: " << error.what() << "\n";
    return 1;
  }
}
