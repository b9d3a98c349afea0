// The console report, with each measurement also set against the floor of
// the same file in the same run, and a closing summary: the table of every
// operation and file, and the goals with whether this run met them.
#ifndef FLTSIM_BENCH_FLOOR_REPORTER_H
#define FLTSIM_BENCH_FLOOR_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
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

  // `file_sizes` by file label; `peaks` by operation name, for `peak_file`.
  FloorReporter(std::map<std::string, size_t> file_sizes, std::string peak_file,
                std::map<std::string, int64_t> peaks);

  // Names the operation and file of a registered benchmark.
  void Describe(const std::string& benchmark_name, const std::string& operation,
                const std::string& file);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // False when a goal was missed; the run's exit code says so too.
  bool all_goals_met() const { return all_goals_met_; }

 private:
  const Measured* Find(const std::string& operation, const std::string& file) const;
  void PrintTable(std::ostream& out) const;
  void PrintGoals(std::ostream& out);

  std::map<std::string, size_t> file_sizes_;
  std::string peak_file_;
  std::map<std::string, int64_t> peaks_;
  std::map<std::string, std::pair<std::string, std::string>> names_;
  std::map<std::string, double> floor_seconds_;  // by file
  std::vector<Measured> measured_;
  bool all_goals_met_ = true;
};

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FLOOR_REPORTER_H
