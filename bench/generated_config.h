// Synthetic aircraft.cfg files of any size, shaped like the large files that
// traffic packages ship: a commented head, ordinary sections before and after
// the variations, and variation sections of 26 keys of which some are beyond
// the 24 that FltSimEntry holds. CR LF or LF line endings: both occur in the
// wild, and a library must not be slower on either.
#ifndef FLTSIM_BENCH_GENERATED_CONFIG_H
#define FLTSIM_BENCH_GENERATED_CONFIG_H

#include <string>

namespace fltsim::bench {

enum class LineEnding { kCrLf, kLf };

// The file's bytes with `variations` sections [fltsim.0] ... numbered in
// order, each with a distinct title ("Bench Traffic <n>").
std::string GenerateAircraftConfig(int variations, LineEnding line_ending = LineEnding::kCrLf);

// The title of variation `n` in a generated file.
std::string GeneratedTitle(int n);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_GENERATED_CONFIG_H
