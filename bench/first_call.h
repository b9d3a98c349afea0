// An installer's call: one export of the shared library, called once by a
// process that has just loaded it. The benchmark measures it in a fresh copy
// of itself (RunSelf), which loads the library as a host does (dlopen),
// calls one export on one file and reports the call's time and how far its
// resident set's high-water mark rose during the call. The floor
// (floor.h) runs the same way, so that both pay the same cold caches.
#ifndef FLTSIM_BENCH_FIRST_CALL_H
#define FLTSIM_BENCH_FIRST_CALL_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"

namespace fltsim::bench {

inline constexpr const char* kFirstCallChildFlag = "--first-call-child";
inline constexpr std::string_view kFloor = "floor";
// The floor that first lays its bytes out in fresh memory (floor.h): context
// for a call that writes, measured beside the floor, not instead of it.
inline constexpr std::string_view kLaidOutFloor = "laid-out floor";

// The names of the measured exports' calls (an add of a new title, an add
// that replaces the middle variation, and so on); the floors are not among them.
const std::vector<std::string_view>& FirstCallOperations();

// Whether the call writes the file (LoadAllFltSimEntries only reads it, and
// its floor only reads).
bool OperationWrites(std::string_view operation);

struct FirstCall {
  bool succeeded = false;
  std::string error;        // when it did not
  double seconds = 0;       // the call alone, not the process or the library load
  int64_t peak_growth = 0;  // bytes
};

// `operation` called once on `file` as the file is now, in a fresh process.
// For a floor, `floor_output` names the file holding the bytes it writes
// ("": it only reads the file).
FirstCall MeasureFirstCall(const BenchFile& file, std::string_view operation,
                           const std::string& floor_output = "");

// The child's side: argv after the flag names the operation, the file, its
// middle section, that section's title, the title's prefix and the floor's
// output. Prints "SECONDS PEAK_GROWTH"; returns the process exit code.
int RunFirstCallChild(int argc, char** argv);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FIRST_CALL_H
