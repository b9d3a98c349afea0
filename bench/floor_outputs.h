// What each measured call writes, kept so that its floor can write the same
// bytes (floor.h). The call is run once on the file, which is restored
// afterwards, and its output is kept in a file of its own in a directory
// apart from the measured files (a crowded or an empty folder must stay as it
// is); a floor child reads it before its timed part.
#ifndef FLTSIM_BENCH_FLOOR_OUTPUTS_H
#define FLTSIM_BENCH_FLOOR_OUTPUTS_H

#include <functional>
#include <map>
#include <string>

#include "bench_files.h"

namespace fltsim::bench {

class FloorOutputs {
 public:
  // `directory` exists and holds none of the measured files.
  explicit FloorOutputs(std::string directory) : directory_(std::move(directory)) {}

  // The path of the file holding what the call named `call` writes on
  // `file`, or null when the call failed. The first time, `run_once` makes
  // the call on the file as it is (false: it failed); the file is restored
  // afterwards.
  const std::string* PathFor(const BenchFile& file, const std::string& call,
                             const std::function<bool()>& run_once);

 private:
  std::string directory_;
  std::map<std::string, std::string> paths_;  // by the file's path and the call; "" when it failed
};

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FLOOR_OUTPUTS_H
