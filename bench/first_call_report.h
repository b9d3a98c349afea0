// The fresh-process tables in Markdown, and the goals for them: printed with
// whether this run met each.
#ifndef FLTSIM_BENCH_FIRST_CALL_REPORT_H
#define FLTSIM_BENCH_FIRST_CALL_REPORT_H

#include <optional>
#include <ostream>
#include <vector>

#include "crowded_folder.h"
#include "first_call_suite.h"

namespace fltsim::bench {

void PrintFirstCallTable(std::ostream& out, const std::vector<FirstCallSummary>& summaries);

void PrintFolderTable(std::ostream& out, const FolderComparison& comparison);

// Prints every goal whose measurements are present, as "met" or "MISSED"
// lines in a fenced block; a failed call is a missed goal too. Returns whether
// all were met.
bool PrintFirstCallGoals(std::ostream& out, const std::vector<FirstCallSummary>& summaries,
                         const std::optional<FolderComparison>& comparison);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FIRST_CALL_REPORT_H
