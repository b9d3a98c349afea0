// fltsim_bench: what the library's calls cost against the floor.
//
//   fltsim_bench [--first-call-repetitions=N] [--sizes=N,N,...] [--no-first-calls]
//                [--no-warm] [--first-call-smoke] [--report=FILE]
//                [Google Benchmark flags]
//
// First, each export's first call in a fresh process, as an installer makes
// it, paired with a floor call of the same file just before it (the floor
// writes what the call writes), on the corpus files and on generated files
// of 1,000 to 100,000 variations (--sizes) in LF and CR LF
// (first_call_suite.h), `fltsim set` against a floor process
// (command_line_set.h) and a call beside 100,000 other files
// (crowded_folder.h); the tables and the goals (first_call_report.h). Then
// the warm table: every operation repeated in this process by Google
// Benchmark, each call with an emptied cache (operations.h), and a
// substitution in one very long value (long_value.h). --report
// writes both tables and the goals in Markdown to FILE. Exits 1 when a goal
// was missed.
//
// --first-call-smoke measures one first call on corpus 06, checks no goal
// and runs no warm benchmark: the CI check that the fresh-process path works.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "command_line_set.h"
#include "crowded_folder.h"
#include "first_call.h"
#include "first_call_report.h"
#include "first_call_suite.h"
#include "floor.h"
#include "floor_outputs.h"
#include "floor_reporter.h"
#include "long_value.h"
#include "operations.h"
#include "report_format.h"

namespace fltsim::bench {
namespace {

const std::vector<int> kWarmGeneratedSizes = {10, 100, 1000, 10000};
const std::vector<int> kFirstCallGeneratedSizes = {1000, 10000, 100000};
// `fltsim set` runs on the files of this size (when it is measured).
constexpr int kCommandLineSize = 10000;
constexpr int kCrowdedFolderNeighbours = 100000;
constexpr const char* kCrowdedFolderOperation = "ReplaceIniItem";

struct Options {
  int first_call_repetitions = 7;
  std::vector<int> sizes = kFirstCallGeneratedSizes;
  bool first_calls = true;
  bool warm = true;
  bool smoke = false;
  std::string report;
};

// Our own flags out of argv; the rest is left for Google Benchmark.
Options TakeOptions(int* argc, char** argv) {
  Options options;
  int kept = 0;
  for (int i = 0; i < *argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.rfind("--first-call-repetitions=", 0) == 0) {
      options.first_call_repetitions = std::max(1, std::stoi(std::string(argument.substr(25))));
    } else if (argument.rfind("--sizes=", 0) == 0) {
      options.sizes.clear();
      std::istringstream list{std::string(argument.substr(8))};
      for (std::string size; std::getline(list, size, ',');) {
        if (!size.empty()) options.sizes.push_back(std::stoi(size));
      }
    } else if (argument == "--no-first-calls") {
      options.first_calls = false;
    } else if (argument == "--no-warm") {
      options.warm = false;
    } else if (argument == "--first-call-smoke") {
      options.smoke = true;
    } else if (argument.rfind("--report=", 0) == 0) {
      options.report = std::string(argument.substr(9));
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return options;
}

// The Markdown of the run goes to the console and to the report.
class Output {
 public:
  explicit Output(const std::string& report_path) {
    if (!report_path.empty()) {
      report_.open(report_path, std::ios::trunc);
      if (!report_) throw std::runtime_error("cannot write " + report_path);
    }
  }
  void Emit(const std::string& text) {
    std::cout << text << std::flush;
    if (report_.is_open()) report_ << text << std::flush;
  }
  std::ostream* report() { return report_.is_open() ? &report_ : nullptr; }

 private:
  std::ofstream report_;
};

std::string Subdirectory(const ScratchDirectory& scratch, const char* name) {
  std::string path = scratch.path() + "/" + name;
  std::filesystem::create_directory(path);
  return path;
}

int RunSmoke(const ScratchDirectory& scratch, Output* output) {
  std::vector<BenchFile> files;
  for (BenchFile& file :
       MakeCorpusBenchFiles(Subdirectory(scratch, "smoke"), FLTSIM_BENCH_CORPUS)) {
    if (file.label == "corpus/06") files.push_back(std::move(file));
  }
  if (files.empty()) throw std::runtime_error("no corpus/06");
  FloorOutputs outputs(Subdirectory(scratch, "smoke-floor-outputs"));
  std::vector<FirstCallSummary> summaries =
      MeasureAllFirstCalls(files, {"AddFltSimEntry_new"}, 1, &outputs);
  std::ostringstream table;
  PrintFirstCallTable(table, summaries);
  output->Emit(table.str());
  for (const FirstCallSummary& summary : summaries) {
    if (summary.runs == 0) return 1;
  }
  return 0;
}

// Returns whether every goal was met.
bool RunFirstCalls(const ScratchDirectory& scratch, const Options& options, Output* output) {
  std::string directory = Subdirectory(scratch, "first-calls");
  std::vector<BenchFile> files = MakeCorpusBenchFiles(directory, FLTSIM_BENCH_CORPUS);
  for (int size : options.sizes) {
    for (LineEnding line_ending : {LineEnding::kLf, LineEnding::kCrLf}) {
      files.push_back(MakeGeneratedBenchFile(directory, size, line_ending));
    }
  }
  FloorOutputs outputs(Subdirectory(scratch, "floor-outputs"));
  std::vector<FirstCallSummary> summaries = MeasureAllFirstCalls(
      files, FirstCallOperations(), options.first_call_repetitions, &outputs, HasLaidOutFloor);
  std::vector<FirstCallSummary> command_line;
#ifdef FLTSIM_BENCH_CLI
  for (const BenchFile& file : files) {
    if (file.variations == kCommandLineSize) {
      command_line.push_back(MeasureCommandLineSet(FLTSIM_BENCH_CLI, FLTSIM_BENCH_FLOOR_PROCESS,
                                                   file, options.first_call_repetitions, &outputs));
    }
  }
#endif
  // More runs here: the goal compares two medians of a small file.
  std::optional<FolderComparison> comparison =
      CompareFolders(Subdirectory(scratch, "folders"), files.front(), kCrowdedFolderOperation,
                     kCrowdedFolderNeighbours, 2 * options.first_call_repetitions, &outputs);

  std::ostringstream text;
  text << "\n## Goals\n\n";
  bool met = PrintFirstCallGoals(text, summaries, command_line, comparison,
                                 options.first_call_repetitions);
  text << "\n## First calls in a fresh process\n\n"
       << "Medians of " << options.first_call_repetitions
       << " runs; each call is the first of a process that has just loaded the library, "
          "after a floor call of the same file in a process of its own that reads the file "
          "and writes the bytes the call writes (`written`; a call that writes nothing: the "
          "read alone).\n\n";
  PrintFirstCallTable(text, summaries);
  if (!command_line.empty()) {
    text << "\n### `fltsim set` against a floor process\n\n"
         << "Each run is a whole process, timed from its start to its exit, after a floor "
            "process on the same file that writes the same bytes.\n\n";
    PrintFirstCallTable(text, command_line);
  }
  text << "\n### A call beside " << FormatCount(kCrowdedFolderNeighbours)
       << " files, and alone in its folder\n\n";
  PrintFolderTable(text, *comparison);
  output->Emit(text.str());
  return met;
}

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

void RunWarm(const ScratchDirectory& scratch, Output* output) {
  std::vector<BenchFile> files =
      MakeAllBenchFiles(Subdirectory(scratch, "warm"), FLTSIM_BENCH_CORPUS, kWarmGeneratedSizes);
  std::vector<BenchFile> long_values = MakeLongValueFiles(Subdirectory(scratch, "warm"));
  std::map<std::string, size_t> sizes;
  for (const BenchFile& file : files) sizes[file.label] = file.pristine.size();
  for (const BenchFile& file : long_values) sizes[file.label] = file.pristine.size();
  if (output->report() != nullptr) {
    *output->report() << "\n## Warm, in one process\n\n"
                      << "Google Benchmark's loop in one process, the cache emptied before "
                         "each call; no goals.\n\n";
  }
  FloorReporter reporter(sizes, output->report());
  for (const BenchFile& file : files) {
    for (const Operation& operation : Operations()) {
      std::string name = std::string(operation.name) + "/" + file.label;
      reporter.Describe(name, std::string(operation.name), file.label);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [&file, &operation](benchmark::State& state) { Measure(state, file, operation); })
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // Substitution in one very long value: only the floor and that operation.
  for (const BenchFile& file : long_values) {
    for (const Operation* operation : {FindOperation("floor"), &ReplaceInLongValue()}) {
      std::string name = std::string(operation->name) + "/" + file.label;
      reporter.Describe(name, std::string(operation->name), file.label);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [&file, operation](benchmark::State& state) { Measure(state, file, *operation); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

int Run(int argc, char** argv) {
  Options options = TakeOptions(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  ScratchDirectory scratch;
  Output output(options.report);
  if (options.smoke) return RunSmoke(scratch, &output);
  bool met = true;
  if (options.first_calls) met = RunFirstCalls(scratch, options, &output);
  if (options.warm) RunWarm(scratch, &output);
  benchmark::Shutdown();
  return met ? 0 : 1;
}

}  // namespace
}  // namespace fltsim::bench

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], fltsim::bench::kFirstCallChildFlag) == 0) {
    return fltsim::bench::RunFirstCallChild(argc - 2, argv + 2);
  }
  try {
    return fltsim::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "fltsim_bench: " << error.what() << "\n";
    return 1;
  }
}
