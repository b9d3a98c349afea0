// How the benchmark's tables write times, sizes and ratios.
#ifndef FLTSIM_BENCH_REPORT_FORMAT_H
#define FLTSIM_BENCH_REPORT_FORMAT_H

#include <string>

namespace fltsim::bench {

inline constexpr double kMiB = 1024.0 * 1024.0;

std::string FormatTime(double seconds);     // "812.3 µs", "2.51 ms", "1.20 s"
std::string FormatMiB(double bytes);        // "6.35 MiB"
std::string FormatRatio(double ratio);      // "1.52"
std::string FormatPercent(double fraction); // "+3.1 %"
std::string FormatCount(int count);         // "100,000"

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_REPORT_FORMAT_H
