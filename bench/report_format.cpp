/*
 * Turns raw benchmark numbers into table text, each function on its own and without shared state.
 */
#include "report_format.h"

#include <cstdio>

namespace fltsim::bench {

std::string FormatTime(double seconds) {
  char text[32];
  // The unit is chosen before rounding, so 0.999999 prints as "1000.00 ms".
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

std::string FormatPercent(double fraction) {
  char text[32];
  // Takes a fraction, not a percentage: 0.031 gives "+3.1 %".
  std::snprintf(text, sizeof text, "%+.1f %%", fraction * 100);
  return text;
}

std::string FormatCount(int count) {
  std::string digits = std::to_string(count);
  // Works from the right so that an inserted comma shifts no later position: 1234567 becomes
  // 1234,567, then 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

}  // namespace fltsim::bench
