// The warm benchmark's console report, with each measurement also set against
// the floor of the same file in the same run, and a closing summary table of
// every operation and file (also written to the report, when there is one).
// The goals belong to the first calls (first_call_report.h): a warm loop in
// one process is not where installers call the library.
#ifndef FLTSIM_BENCH_FLOOR_REPORTER_H
#define FLTSIM_BENCH_FLOOR_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fltsim::bench {

// The counter in which a measurement gives the mean time, in seconds, of
// the floor calls made alongside its own calls.
inline constexpr const char* kFloorAlongside = "floor_alongside";

class FloorReporter : public benchmark::ConsoleReporter {
 public:
  struct Measured {
    std::string operation;
    std::string file;
    double seconds = 0;  // per call
    double floor_seconds = 0;  // the floor it is set against, per call
    double floor_ratio = 0;
  };

  // `file_sizes` by file label; `report`, if not null, also gets the table.
  FloorReporter(std::map<std::string, size_t> file_sizes, std::ostream* report);

  // Names the operation and file of a registered benchmark.
  void Describe(const std::string& benchmark_name, const std::string& operation,
                const std::string& file);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  void PrintTable(std::ostream& out) const;

  std::map<std::string, size_t> file_sizes_;
  std::ostream* report_;
  std::map<std::string, std::pair<std::string, std::string>> names_;
  std::map<std::string, double> floor_seconds_;  // by file
  std::vector<Measured> measured_;
};

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FLOOR_REPORTER_H
