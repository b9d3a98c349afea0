// A host process for the concurrent writers test: adds the variations
// "<prefix> 0" .. "<prefix> n-1" to one file and exits with a bit set for
// each call that returned true.
//
// usage: fltsim_windows_writer PATH PREFIX COUNT   (COUNT at most 16)
#include <cstdlib>
#include <string>

#include "windows/reliability/windows_reliability_support.h"

int main(int argc, char** argv) {
  if (argc != 4) return 1 << 30;
  int count = std::atoi(argv[3]);
  int succeeded = 0;
  for (int i = 0; i < count && i < 16; ++i) {
    if (fltsim::testing::AddTitle(argv[1], std::string(argv[2]) + " " + std::to_string(i))) {
      succeeded |= 1 << i;
    }
  }
  return succeeded;
}
