// A call beside many other entries in the file's folder must cost what it
// costs in an empty folder: an installer's folder can hold a great many
// files, and a library that lists or scans its folder would pay for each.
#ifndef FLTSIM_BENCH_CROWDED_FOLDER_H
#define FLTSIM_BENCH_CROWDED_FOLDER_H

#include <string>
#include <string_view>

#include "bench_files.h"
#include "first_call_suite.h"

namespace fltsim::bench {

struct FolderComparison {
  int neighbours = 0;
  FirstCallSummary crowded;  // beside `neighbours` empty files
  FirstCallSummary alone;    // the only file in its folder
};

// `operation`'s first calls on copies of `file`, one in a folder of its own
// under `scratch` and one beside `neighbours` empty files in another.
FolderComparison CompareFolders(const std::string& scratch, const BenchFile& file,
                                std::string_view operation, int neighbours, int repetitions,
                                FloorOutputs* outputs);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_CROWDED_FOLDER_H
