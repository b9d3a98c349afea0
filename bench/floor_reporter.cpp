/*
 * Turns benchmark runs into ratios against a floor. A benchmark must be named through Describe
 * before its runs arrive, since ReportRuns finds the operation and file by that name. Each
 * accepted run gets an extra console counter and leaves a row in measured_, and Finalize prints
 * the rows once the runs are over.
 */
#include "floor_reporter.h"

#include <ostream>
#include <utility>

#include "report_format.h"

namespace fltsim::bench {

FloorReporter::FloorReporter(std::map<std::string, size_t> file_sizes, std::ostream* report)
    : file_sizes_(std::move(file_sizes)), report_(report) {}

void FloorReporter::Describe(const std::string& benchmark_name, const std::string& operation,
                             const std::string& file) {
  names_[benchmark_name] = {operation, file};
}

void FloorReporter::ReportRuns(const std::vector<Run>& runs) {
  // The runs arrive const, so the counter goes on copies, and the copies are what the console
  // prints.
  std::vector<Run> shown = runs;
  for (Run& run : shown) {
    auto name = names_.find(run.run_name.function_name);
    // A run passed over here still reaches the console, without x_floor and without a table row.
    // Zero iterations would otherwise be divided by below.
    if (run.error_occurred || run.iterations == 0 || name == names_.end()) continue;
    // With repetitions, the median stands for the measurement: a shared
    // machine's slow outliers move the mean, not the median.
    bool repeated = run.repetitions > 1;
    if (repeated && (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")) {
      continue;
    }
    const auto& [operation, file] = name->second;
    double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    // Set against the floor measured alongside; the floor's own
    // measurement, registered before the file's operations, where there is
    // none.
    if (operation == "floor") floor_seconds_[file] = seconds;
    double floor_seconds = 0;
    if (auto alongside = run.counters.find(kFloorAlongside); alongside != run.counters.end()) {
      floor_seconds = alongside->second.value;
    } else if (auto floor = floor_seconds_.find(file); floor != floor_seconds_.end()) {
      floor_seconds = floor->second;
    }
    // A call of 0.006 s against a floor of 0.002 s gives 3; an unknown floor gives 0. A floor run
    // without the counter finds the time it has just stored, so its own ratio is 1.
    double ratio = floor_seconds > 0 ? seconds / floor_seconds : 0;
    run.counters["x_floor"] = benchmark::Counter(ratio);
    measured_.push_back({operation, file, seconds, floor_seconds, ratio});
  }
  ConsoleReporter::ReportRuns(shown);
}

void FloorReporter::PrintTable(std::ostream& out) const {
  out << "| operation | file | size | time | floor alongside | × floor |\n"
      << "|---|---|---:|---:|---:|---:|\n";
  for (const Measured& measured : measured_) {
    auto size = file_sizes_.find(measured.file);
    // A file without a known size gets an empty cell, and so does the floor column of a floor row.
    out << "| " << measured.operation << " | " << measured.file << " | "
        << (size == file_sizes_.end() ? "" : FormatMiB(static_cast<double>(size->second)))
        << " | " << FormatTime(measured.seconds) << " | "
        << (measured.operation == "floor" ? "" : FormatTime(measured.floor_seconds)) << " | "
        << FormatRatio(measured.floor_ratio) << " |\n";
  }
}

void FloorReporter::Finalize() {
  std::ostream& out = GetOutputStream();
  out << "\n";
  PrintTable(out);
  if (report_ != nullptr) PrintTable(*report_);
  ConsoleReporter::Finalize();
}

}  // namespace fltsim::bench
