/*
 * Turns the summaries of first calls into Markdown tables and decides whether the goals were met.
 * Goals find their measurements by exact operation name and file label, so the labels in the goal
 * tables must be spelt as the benchmark's files spell them. GoalTable collects a verdict while it
 * prints its rows, and PrintFirstCallGoals combines it with the memory verdict and the failed
 * calls into its return value. A floor goal without a measurement counts against that result, so a
 * partial run does not pass as a full one.
 */
#include "first_call_report.h"

#include <string>

#include "command_line_set.h"
#include "first_call.h"
#include "report_format.h"

namespace fltsim::bench {
namespace {

// The goals for an installer's first call, each against the floor that
// writes what the call writes (floor.h).
constexpr const char* kGoalOperation = "AddFltSimEntry_new";
// `limit` is the highest ratio of call to floor that still meets the goal: 1.3 allows a call to
// take 30 % longer than its floor.
struct FloorGoal {
  const char* file;
  double limit;
};
const FloorGoal kAddGoals[] = {
    {"corpus/01", 1.3},
    {"generated/1000-lf", 1.4},
    {"generated/1000-crlf", 1.4},
    {"generated/10000-lf", 1.6},
    {"generated/10000-crlf", 1.6},
    {"generated/100000-lf", 2.0},
    {"generated/100000-crlf", 2.0},
};
// `fltsim set`, a whole process, against a floor process.
const FloorGoal kCommandLineGoals[] = {
    {"generated/10000-lf", 2.0},
    {"generated/10000-crlf", 2.0},
};
// Peak memory growth of every call on every file.
constexpr double kPeakFileFactor = 2.5;
// The fixed part keeps the limit workable for small files, where memory that does not depend on
// the file's size would outweigh the factor.
constexpr double kPeakAllowance = 2 * kMiB;
// "The same" in a crowded folder: within what run-to-run noise moves a
// median of a few milliseconds on this machine.
constexpr double kCrowdedFolderTolerance = 1.25;

// A line break inside a table row would end the row, and error texts can finish with one. Breaks
// within the text stay.
std::string TrimmedError(std::string error) {
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
  return error;
}

// Returns the first match as a pointer into `summaries`, valid only while that vector is left
// unchanged, or null when the pair was not measured.
const FirstCallSummary* Find(const std::vector<FirstCallSummary>& summaries,
                             const std::string& operation, const std::string& file) {
  for (const FirstCallSummary& summary : summaries) {
    if (summary.operation == operation && summary.file == file) return &summary;
  }
  return nullptr;
}

// A file of 10 MiB may grow the peak by 2.5 × 10 + 2 = 27 MiB.
double PeakLimit(const FirstCallSummary& summary) {
  return kPeakFileFactor * static_cast<double>(summary.file_bytes) + kPeakAllowance;
}

// The constructor prints the table's header, so the rows must follow before anything else goes to
// the same stream. The verdict starts as true and can only be cleared, which lets the rows come in
// any order.
class GoalTable {
 public:
  explicit GoalTable(std::ostream& out) : out_(out) {
    out_ << "| goal | measured | against | ratio | at most | result |\n"
         << "|---|---:|---:|---:|---:|---|\n";
  }

  // A measured call against its floor; null: not measured in this run.
  void Row(const std::string& goal, const FirstCallSummary* summary, double limit) {
    // The null test must come first. A summary without runs has no times worth printing, so it
    // shows its error instead.
    if (summary == nullptr) {
      NotMeasured(goal, limit);
    } else if (summary->runs == 0) {
      Failed(goal, limit, summary->error);
    } else {
      Measured(goal, summary->seconds, summary->floor_seconds, summary->floor_ratio, limit);
    }
  }

  // The ratio is passed in, not worked out from the two times, because a median of the pairs'
  // ratios can differ from the quotient of the medians. The value itself is compared with the
  // limit, not its printed form, and a ratio equal to the limit is met.
  void Measured(const std::string& goal, double seconds, double against, double ratio,
                double limit) {
    bool met = ratio <= limit;
    if (!met) all_met_ = false;
    out_ << "| " << goal << " | " << FormatTime(seconds) << " | " << FormatTime(against) << " | "
         << FormatRatio(ratio) << " | " << FormatRatio(limit) << " | "
         << (met ? "met" : "**not met**") << " |\n";
  }

  void Failed(const std::string& goal, double limit, const std::string& error) {
    all_met_ = false;
    out_ << "| " << goal << " | failed: " << TrimmedError(error) << " | | | " << FormatRatio(limit)
         << " | **not met** |\n";
  }

  // Clears the verdict as a failure does, though the row says only that nothing was measured.
  void NotMeasured(const std::string& goal, double limit) {
    all_met_ = false;
    out_ << "| " << goal << " | | | | " << FormatRatio(limit) << " | not measured in this run |\n";
  }

  bool all_met() const { return all_met_; }

 private:
  std::ostream& out_;
  bool all_met_ = true;
};

// One row per operation: its file with the least headroom. Returns whether
// all were met.
bool PrintPeakMemory(std::ostream& out, const std::vector<FirstCallSummary>& summaries) {
  out << "| operation | file closest to its limit | size | peak growth | at most | result |\n"
      << "|---|---|---:|---:|---:|---|\n";
  bool all_met = true;
  for (std::string_view operation : FirstCallOperations()) {
    const FirstCallSummary* worst = nullptr;
    double worst_headroom = 0;
    for (const FirstCallSummary& summary : summaries) {
      // A summary without runs has no growth to judge.
      if (summary.operation != operation || summary.runs == 0) continue;
      // What is left below the limit: a 10 MiB file with a growth of 20 MiB has 27 - 20 = 7 MiB,
      // and a negative value means the limit was passed. Since the row shows the smallest
      // headroom, a miss on one file cannot hide behind the others.
      double headroom = PeakLimit(summary) - static_cast<double>(summary.peak_growth);
      // The null test admits the first candidate whatever its headroom; after that, the earlier of
      // two equal ones stays.
      if (worst == nullptr || headroom < worst_headroom) {
        worst = &summary;
        worst_headroom = headroom;
      }
    }
    // An operation with no successful run gets no row and leaves this verdict alone.
    if (worst == nullptr) continue;
    bool met = worst_headroom >= 0;
    if (!met) all_met = false;
    out << "| " << operation << " | " << worst->file << " | "
        << FormatMiB(static_cast<double>(worst->file_bytes)) << " | "
        << FormatMiB(static_cast<double>(worst->peak_growth)) << " | "
        << FormatMiB(PeakLimit(*worst)) << " | " << (met ? "met" : "**not met**") << " |\n";
  }
  return all_met;
}

// The add's goals against the laid-out floor as well: context, no limit.
void PrintLaidOutFloor(std::ostream& out, const std::vector<FirstCallSummary>& first_calls) {
  bool any = false;
  for (const FloorGoal& goal : kAddGoals) {
    const FirstCallSummary* summary = Find(first_calls, kGoalOperation, goal.file);
    // Zero seconds means that the laid-out floor has no time to show for this file.
    if (summary == nullptr || summary->runs == 0 || summary->laid_out_seconds == 0) continue;
    // The heading waits for the first row, so a run without laid-out floors prints no empty table.
    if (!any) {
      out << "\nThe add's goals against the laid-out floor as well, for context (no limits):\n\n"
          << "| goal | laid-out floor | laid-out × floor | call × laid-out floor |\n"
          << "|---|---:|---:|---:|\n";
    }
    any = true;
    out << "| " << kGoalOperation << " on " << goal.file << " | "
        << FormatTime(summary->laid_out_seconds) << " | "
        << FormatRatio(summary->laid_out_floor_ratio) << " | "
        << FormatRatio(summary->laid_out_ratio) << " |\n";
  }
}

}  // namespace

// True only for the add of a new title on a file with an add goal: "corpus/01" qualifies,
// "corpus/02" does not. It reads the same table as PrintLaidOutFloor, so the two agree on the
// files.
bool HasLaidOutFloor(std::string_view operation, const std::string& file) {
  if (operation != kGoalOperation) return false;
  for (const FloorGoal& goal : kAddGoals) {
    if (file == goal.file) return true;
  }
  return false;
}

void PrintFirstCallTable(std::ostream& out, const std::vector<FirstCallSummary>& summaries) {
  out << "| operation | file | size | written | first call | floor before it | × floor "
         "| peak growth | runs |\n"
      << "|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const FirstCallSummary& summary : summaries) {
    // A negative `written_bytes` marks a call that writes nothing, which differs from one that
    // wrote zero bytes.
    out << "| " << summary.operation << " | " << summary.file << " | "
        << FormatMiB(static_cast<double>(summary.file_bytes)) << " | "
        << (summary.written_bytes < 0 ? "nothing"
                                      : FormatMiB(static_cast<double>(summary.written_bytes)))
        << " | ";
    // Tested before the run count, so that a refusal is not printed as a failure. Both short rows
    // still fill all nine columns, with 0 in the last.
    if (summary.refused) {
      out << "refused: the file's variations share a title | | | | 0 |\n";
      continue;
    }
    if (summary.runs == 0) {
      out << "failed: " << TrimmedError(summary.error) << " | | | | 0 |\n";
      continue;
    }
    // A negative peak growth means it was not measured, as for the command-line runs, and leaves
    // the cell blank.
    out << FormatTime(summary.seconds) << " | " << FormatTime(summary.floor_seconds) << " | "
        << FormatRatio(summary.floor_ratio) << " | "
        << (summary.peak_growth < 0 ? "" : FormatMiB(static_cast<double>(summary.peak_growth)))
        << " | " << summary.runs << " |\n";
  }
}

void PrintFolderTable(std::ostream& out, const FolderComparison& comparison) {
  PrintFirstCallTable(out, {comparison.crowded, comparison.alone});
}

bool PrintFirstCallGoals(std::ostream& out, const std::vector<FirstCallSummary>& first_calls,
                         const std::vector<FirstCallSummary>& command_line,
                         const std::optional<FolderComparison>& comparison, int repetitions) {
  out << "Each goal's call and floor are medians of " << repetitions
      << " or more pairs; the ratio is the median of the pairs' own ratios, so it need not "
         "equal the quotient of the two medians. The floor reads the file and writes the "
         "bytes that the call writes (1 MiB writes, fsync, rename, fsync of the folder); for "
         "`fltsim set` it is a floor process, timed from its start to its exit as the command "
         "is. The laid-out floor (in the table after the goals: context, not a goal) first copies "
         "the "
         "floor's bytes into freshly allocated memory and then does what the floor does: the "
         "least that an editor which builds its new file as one string in memory must add, "
         "mostly the faults of fresh pages.\n\n";
  GoalTable table(out);
  for (const FloorGoal& goal : kAddGoals) {
    // Find gives null for a file left out of this run, which Row prints as not measured.
    table.Row(std::string(kGoalOperation) + " on " + goal.file,
              Find(first_calls, kGoalOperation, goal.file), goal.limit);
  }
  for (const FloorGoal& goal : kCommandLineGoals) {
    table.Row(std::string("`") + kCommandLineSet + "` on " + goal.file + " (processes)",
              Find(command_line, kCommandLineSet, goal.file), goal.limit);
  }
  // The folder comparison is optional: without one there is no row, and the verdict is not
  // affected.
  if (comparison) {
    std::string goal = comparison->crowded.operation + " on " + comparison->crowded.file +
                       ", against alone in its folder";
    // Both sides need runs, or there would be no median to divide by. The ratio here is the
    // quotient of the two medians: 2.4 ms in the crowded folder against 2.0 ms alone gives 1.2,
    // within the tolerance of 1.25.
    if (comparison->crowded.runs > 0 && comparison->alone.runs > 0) {
      table.Measured(goal, comparison->crowded.seconds, comparison->alone.seconds,
                     comparison->crowded.seconds / comparison->alone.seconds,
                     kCrowdedFolderTolerance);
    } else {
      // Either side may have failed; the two messages are joined, and an empty one adds nothing.
      table.Failed(goal, kCrowdedFolderTolerance,
                   comparison->crowded.error + comparison->alone.error);
    }
  }
  // Has to wait until the last goal row is out, as its own table would cut the goals' table in
  // two.
  PrintLaidOutFloor(out, first_calls);
  out << "\nPeak memory growth of every call on every file, at most "
      << FormatRatio(kPeakFileFactor) << " × the file's size + " << FormatMiB(kPeakAllowance)
      << ":\n\n";
  // Called on its own line and not inside the && below, so that the memory table is printed even
  // when a goal has already been missed.
  bool memory_met = PrintPeakMemory(out, first_calls);

  bool all_met = table.all_met() && memory_met;
  bool failures = false;
  for (const FirstCallSummary& summary : first_calls) {
    // A refusal is the expected answer for a file with shared titles and is no failure. Any other
    // error counts, even when the summary also has successful runs.
    if (!summary.error.empty() && !summary.refused) {
      if (!failures) out << "\nFailed calls (each a missed goal):\n\n";
      failures = true;
      out << "- " << summary.operation << " on " << summary.file << ": "
          << TrimmedError(summary.error) << "\n";
    }
  }
  out << "\nNoise: small-file calls of a millisecond or two move by 10 % to 30 % between runs "
         "on this shared machine, and the disk's speed drifts over minutes (which the pairing "
         "follows); a goal met or missed by a few percent says little.\n";
  // Failed calls are held apart from the goals because a call on a file without a goal can fail
  // while every row above is met.
  return all_met && !failures;
}

}  // namespace fltsim::bench
