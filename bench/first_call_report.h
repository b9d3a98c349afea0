// The fresh-process tables in Markdown, and the goals for them: a table of
// each goal's measured medians, its limit and whether this run met it.
#ifndef FLTSIM_BENCH_FIRST_CALL_REPORT_H
#define FLTSIM_BENCH_FIRST_CALL_REPORT_H

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "crowded_folder.h"
#include "first_call_suite.h"

namespace fltsim::bench {

// Whether `operation` on `file` (its label) is one of the add's goals, whose
// pairs also get a laid-out floor (floor.h), shown beside the goals.
bool HasLaidOutFloor(std::string_view operation, const std::string& file);

void PrintFirstCallTable(std::ostream& out, const std::vector<FirstCallSummary>& summaries);

void PrintFolderTable(std::ostream& out, const FolderComparison& comparison);

// Prints every goal: met, not met, or not measured in this run (a size left
// out); a failed call is a missed goal too. `command_line` holds the
// command-line runs (their floor is a floor process). Returns whether every
// goal was measured and met.
bool PrintFirstCallGoals(std::ostream& out, const std::vector<FirstCallSummary>& first_calls,
                         const std::vector<FirstCallSummary>& command_line,
                         const std::optional<FolderComparison>& comparison, int repetitions);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_FIRST_CALL_REPORT_H
