/*
 * Runs each call once per file and remembers where its output was saved, so that later requests
 * cost one lookup.
 */
#include "floor_outputs.h"

namespace fltsim::bench {

const std::string* FloorOutputs::PathFor(const BenchFile& file, const std::string& call,
                                         const std::function<bool()>& run_once) {
  std::string key = file.path + '\n' + call;
  auto found = paths_.find(key);
  if (found == paths_.end()) {
    Restore(file);
    std::string path;
    if (run_once()) {
      path = directory_ + "/output-" + std::to_string(paths_.size()) + ".cfg";
      WriteFileBytes(path, ReadFileBytes(file.path));
    }
    Restore(file);
    // A failed run is entered too, so it is not tried again.
    found = paths_.emplace(key, path).first;
  }
  return found->second.empty() ? nullptr : &found->second;
}

}  // namespace fltsim::bench
