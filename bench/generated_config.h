// Synthetic aircraft.cfg files of any size, shaped like the large files that
// traffic packages ship: a commented head, ordinary sections before and after
// the variations, CR LF line endings, and variation sections of 26 keys of
// which some are beyond the 24 that FltSimEntry holds.
#ifndef FLTSIM_BENCH_GENERATED_CONFIG_H
#define FLTSIM_BENCH_GENERATED_CONFIG_H

#include <string>

namespace fltsim::bench {

// The file's bytes with `variations` sections [fltsim.0] ... numbered in
// order, each with a distinct title ("Bench Traffic <n>").
std::string GenerateAircraftConfig(int variations);

// The title of variation `n` in a generated file.
std::string GeneratedTitle(int n);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_GENERATED_CONFIG_H
