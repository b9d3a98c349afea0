#include "floor_reporter.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace fltsim::bench {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Goals of the design, checked against this run.
constexpr double kMaxAddFloorRatio = 2.0;
constexpr double kMaxGrowthTenfold = 11.0;
constexpr double kPeakFileFactor = 3.0;
constexpr double kPeakAllowance = 2 * kMiB;

std::string FormatTime(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f µs", seconds * 1e6);
  }
  return text;
}

std::string FormatMiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MiB", bytes / kMiB);
  return text;
}

std::string FormatRatio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return text;
}

}  // namespace

FloorReporter::FloorReporter(std::map<std::string, size_t> file_sizes, std::string peak_file,
                             std::map<std::string, int64_t> peaks)
    : file_sizes_(std::move(file_sizes)), peak_file_(std::move(peak_file)),
      peaks_(std::move(peaks)) {}

void FloorReporter::Describe(const std::string& benchmark_name, const std::string& operation,
                             const std::string& file) {
  names_[benchmark_name] = {operation, file};
}

void FloorReporter::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> shown = runs;
  for (Run& run : shown) {
    auto name = names_.find(run.run_name.function_name);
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
    double ratio = floor_seconds > 0 ? seconds / floor_seconds : 0;
    run.counters["x_floor"] = benchmark::Counter(ratio);
    measured_.push_back({operation, file, seconds, floor_seconds, ratio});
  }
  ConsoleReporter::ReportRuns(shown);
}

const FloorReporter::Measured* FloorReporter::Find(const std::string& operation,
                                                   const std::string& file) const {
  for (const Measured& measured : measured_) {
    if (measured.operation == operation && measured.file == file) return &measured;
  }
  return nullptr;
}

void FloorReporter::PrintTable(std::ostream& out) const {
  out << "\n| operation | file | size | time | floor alongside | × floor | peak memory |\n"
      << "|---|---|---:|---:|---:|---:|---:|\n";
  for (const Measured& measured : measured_) {
    auto size = file_sizes_.find(measured.file);
    auto peak = peaks_.find(measured.operation);
    std::string peak_text = measured.file == peak_file_ && peak != peaks_.end()
                                ? FormatMiB(static_cast<double>(peak->second))
                                : "";
    out << "| " << measured.operation << " | " << measured.file << " | "
        << (size == file_sizes_.end() ? "" : FormatMiB(static_cast<double>(size->second)))
        << " | " << FormatTime(measured.seconds) << " | "
        << (measured.operation == "floor" ? "" : FormatTime(measured.floor_seconds)) << " | "
        << FormatRatio(measured.floor_ratio)
        << " | " << peak_text << " |\n";
  }
}

void FloorReporter::PrintGoals(std::ostream& out) {
  auto verdict = [&](bool met) {
    if (!met) all_goals_met_ = false;
    return met ? "met   " : "MISSED";
  };
  out << "\nGoals\n";
  for (const char* operation : {"AddFltSimEntry_new", "AddFltSimEntry_replace"}) {
    for (const char* file : {"corpus/01", "generated/1000"}) {
      if (const Measured* measured = Find(operation, file)) {
        out << "  " << verdict(measured->floor_ratio <= kMaxAddFloorRatio) << " " << operation
            << " on " << file << ": " << FormatRatio(measured->floor_ratio) << " × floor (at most "
            << FormatRatio(kMaxAddFloorRatio) << ")\n";
      }
    }
  }
  for (const Measured& large : measured_) {
    if (large.file != "generated/10000") continue;
    const Measured* small = Find(large.operation, "generated/1000");
    if (small == nullptr) continue;
    double growth = large.seconds / small->seconds;
    out << "  " << verdict(growth <= kMaxGrowthTenfold) << " " << large.operation
        << " from 1,000 to 10,000 variations: " << FormatRatio(growth) << " × (at most "
        << FormatRatio(kMaxGrowthTenfold) << ")\n";
  }
  auto size = file_sizes_.find(peak_file_);
  if (size != file_sizes_.end()) {
    double limit = kPeakFileFactor * static_cast<double>(size->second) + kPeakAllowance;
    for (const auto& [operation, peak] : peaks_) {
      out << "  " << verdict(static_cast<double>(peak) <= limit) << " peak memory of "
          << operation << " on " << peak_file_ << ": " << FormatMiB(static_cast<double>(peak))
          << " (at most " << FormatMiB(limit) << " for a file of "
          << FormatMiB(static_cast<double>(size->second)) << ")\n";
    }
  }
}

void FloorReporter::Finalize() {
  std::ostream& out = GetOutputStream();
  PrintTable(out);
  PrintGoals(out);
  ConsoleReporter::Finalize();
}

}  // namespace fltsim::bench
