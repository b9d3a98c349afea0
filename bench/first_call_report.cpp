/*
 * Turns summaries of first calls into Markdown tables and a list of goals. PrintFirstCallGoals
 * decides which goals apply and hands each to a Goals object, which looks up the summaries by
 * operation name and file label, compares, prints one line and remembers whether one was missed. A
 * goal whose measurement is absent prints nothing, so failed calls are reported in a step of their
 * own at the end. The lookups depend on labels spelled exactly as the bench files spell them.
 */
#include "first_call_report.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "first_call.h"
#include "report_format.h"

namespace fltsim::bench {
namespace {

// The goals for an installer's first call.
constexpr double kCorpusFloorRatio = 1.3;       // add and delete on corpus 01
constexpr double kMidSizeFloorRatio = 1.5;      // ... on 1,000 and 10,000 variations
constexpr double kLargeFloorRatio = 2.0;        // ... on 100,000
constexpr double kLineEndingTolerance = 0.10;   // LF against CR LF, in × floor
// Ten times the work may take ten times as long, with a tenth of that to spare.
constexpr double kMaxGrowthTenfold = 11.0;      // ten times the variations
// Used together with the allowance below in Goals::Limit, which keeps small files from having a
// limit near zero.
constexpr double kPeakFileFactor = 1.5;         // peak growth against the file's size
constexpr double kPeakAllowance = 2 * kMiB;
// "The same" in a crowded folder: within what run-to-run noise moves a
// median of a few milliseconds on this machine.
constexpr double kCrowdedFolderTolerance = 1.25;

// The floor and line-ending goals cover these two operations; growth and peak memory are checked
// for every name in FirstCallOperations.
const char* const kGoalOperations[] = {"AddFltSimEntry_new", "DeleteFltSimEntry"};
// Spelled as the label suffixes of MakeGeneratedBenchFile, and also printed in the growth goal.
const char* const kLineEndings[] = {"lf", "crlf"};

// Must match the label from MakeGeneratedBenchFile, as in "generated/1000-lf". Files from
// MakeAllBenchFiles have no suffix and are not found by it.
std::string Generated(int variations, const char* line_ending) {
  return "generated/" + std::to_string(variations) + "-" + line_ending;
}

// Keeps references to the stream and the summaries, so both must outlive it.
class Goals {
 public:
  Goals(std::ostream& out, const std::vector<FirstCallSummary>& summaries)
      : out_(out), summaries_(summaries) {}

  // Null when nothing was measured or no run succeeded. Callers then skip their goal, because the
  // medians of such a summary are zeros and not measurements.
  const FirstCallSummary* Find(const std::string& operation, const std::string& file) const {
    for (const FirstCallSummary& summary : summaries_) {
      if (summary.operation == operation && summary.file == file && summary.runs > 0) {
        return &summary;
      }
    }
    return nullptr;
  }

  // Once a goal is missed all_met_ stays false; a later met goal does not set it back.
  void Check(bool met, const std::string& text) {
    if (!met) all_met_ = false;
    out_ << (met ? "met    " : "MISSED ") << text << "\n";
  }

  void FloorRatio(const std::string& operation, const std::string& file, double limit) {
    if (const FirstCallSummary* found = Find(operation, file)) {
      Check(found->floor_ratio <= limit, operation + " on " + file + ": " +
                                             FormatRatio(found->floor_ratio) +
                                             " × floor (at most " + FormatRatio(limit) + ")");
    }
  }

  void LineEndings(const std::string& operation, int variations) {
    const FirstCallSummary* lf = Find(operation, Generated(variations, "lf"));
    const FirstCallSummary* crlf = Find(operation, Generated(variations, "crlf"));
    if (lf == nullptr || crlf == nullptr) return;
    // The relative difference of the two ratios: 1.47 for LF against 1.40 for CR LF gives 0.05, or
    // 5 percent. The sign shows which was slower, and the check takes the absolute value so that
    // both directions count.
    double difference = lf->floor_ratio / crlf->floor_ratio - 1;
    Check(std::fabs(difference) <= kLineEndingTolerance,
          operation + " on " + FormatCount(variations) + " variations, LF against CR LF: " +
              FormatPercent(difference) + " in × floor (within ±" +
              std::to_string(std::lround(kLineEndingTolerance * 100)) + " %)");
  }

  // Compares the median times themselves, not their ratios to the floor. Both sizes must have been
  // measured with the same line ending.
  void Growth(const std::string& operation, const char* line_ending, int from) {
    const FirstCallSummary* small = Find(operation, Generated(from, line_ending));
    const FirstCallSummary* large = Find(operation, Generated(from * 10, line_ending));
    if (small == nullptr || large == nullptr) return;
    // 2 ms at 1,000 variations and 21 ms at 10,000 give 10.5, within the limit of 11.
    double growth = large->seconds / small->seconds;
    Check(growth <= kMaxGrowthTenfold,
          operation + " from " + FormatCount(from) + " to " + FormatCount(from * 10) +
              " variations (" + line_ending + "): " + FormatRatio(growth) + " × (at most " +
              FormatRatio(kMaxGrowthTenfold) + ")");
  }

  // One line per operation: its file with the least headroom.
  void PeakMemory(const std::string& operation) {
    const FirstCallSummary* worst = nullptr;
    double worst_headroom = 0;
    for (const FirstCallSummary& summary : summaries_) {
      if (summary.operation != operation || summary.runs == 0) continue;
      // Bytes left below this file's own limit, negative when over it. The largest growth is not
      // always the worst, since the limit rises with the file's size.
      double headroom = Limit(summary) - static_cast<double>(summary.peak_growth);
      if (worst == nullptr || headroom < worst_headroom) {
        worst = &summary;
        worst_headroom = headroom;
      }
    }
    if (worst == nullptr) return;
    // The smallest headroom decides for all files: if it is not negative, no other measured file
    // is over its limit.
    Check(worst_headroom >= 0,
          "peak memory growth of " + operation + ", closest to its limit on " + worst->file +
              ": " + FormatMiB(static_cast<double>(worst->peak_growth)) + " (at most " +
              FormatMiB(Limit(*worst)) + " for a file of " +
              FormatMiB(static_cast<double>(worst->file_bytes)) + ")");
  }

  void Failures() {
    for (const FirstCallSummary& summary : summaries_) {
      // A summary keeps its first error even when other repetitions succeeded, so one failed call
      // is enough to miss. A refusal over shared titles is expected and does not count.
      if (!summary.error.empty() && !summary.refused) {
        Check(false, summary.operation + " on " + summary.file + " failed: " + summary.error);
      }
    }
  }

  bool all_met() const { return all_met_; }

 private:
  static double Limit(const FirstCallSummary& summary) {
    // A file of 10 MiB may raise the peak by 1.5 * 10 + 2 = 17 MiB, and an empty one by 2 MiB.
    return kPeakFileFactor * static_cast<double>(summary.file_bytes) + kPeakAllowance;
  }

  std::ostream& out_;
  const std::vector<FirstCallSummary>& summaries_;
  bool all_met_ = true;
};

// A trailing line break would split the table row or the goal line that the text is placed in.
std::string TrimmedError(std::string error) {
  while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
  return error;
}

}  // namespace

void PrintFirstCallTable(std::ostream& out, const std::vector<FirstCallSummary>& summaries) {
  out << "| operation | file | size | first call | floor before it | × floor | peak growth "
         "| runs |\n"
      << "|---|---|---:|---:|---:|---:|---:|---:|\n";
  for (const FirstCallSummary& summary : summaries) {
    out << "| " << summary.operation << " | " << summary.file << " | "
        << FormatMiB(static_cast<double>(summary.file_bytes)) << " | ";
    // Tested before the failure case because a refused summary also has no runs. Both rows put
    // their text in the first call column and leave three cells blank, so the eight columns still
    // line up.
    if (summary.refused) {
      out << "refused: the file's variations share a title | | | | 0 |\n";
      continue;
    }
    if (summary.runs == 0) {
      out << "failed: " << TrimmedError(summary.error) << " | | | | 0 |\n";
      continue;
    }
    // The floor's own row leaves the floor column blank, where it would only repeat its time.
    out << FormatTime(summary.seconds) << " | "
        << (summary.operation == kFloor ? "" : FormatTime(summary.floor_seconds)) << " | "
        << FormatRatio(summary.floor_ratio) << " | "
        << FormatMiB(static_cast<double>(summary.peak_growth)) << " | " << summary.runs << " |\n";
  }
}

void PrintFolderTable(std::ostream& out, const FolderComparison& comparison) {
  PrintFirstCallTable(out, {comparison.crowded, comparison.alone});
}

bool PrintFirstCallGoals(std::ostream& out, const std::vector<FirstCallSummary>& summaries,
                         const std::optional<FolderComparison>& comparison) {
  out << "```\n";
  Goals goals(out, summaries);
  for (const char* operation : kGoalOperations) {
    // The label that MakeCorpusBenchFiles gives to a corpus file whose name begins with "01".
    goals.FloorRatio(operation, "corpus/01", kCorpusFloorRatio);
    for (int variations : {1000, 10000}) {
      for (const char* line_ending : kLineEndings) {
        goals.FloorRatio(operation, Generated(variations, line_ending), kMidSizeFloorRatio);
      }
      goals.LineEndings(operation, variations);
    }
    for (const char* line_ending : kLineEndings) {
      goals.FloorRatio(operation, Generated(100000, line_ending), kLargeFloorRatio);
    }
  }
  for (std::string_view operation : FirstCallOperations()) {
    for (const char* line_ending : kLineEndings) {
      // Two steps, 1,000 to 10,000 and 10,000 to 100,000, so that a cost that rises only at the
      // larger sizes still shows.
      goals.Growth(std::string(operation), line_ending, 1000);
      goals.Growth(std::string(operation), line_ending, 10000);
    }
  }
  for (std::string_view operation : FirstCallOperations()) goals.PeakMemory(std::string(operation));
  // Both sides need a successful run, since the ratio of two medians means nothing when one is the
  // zero of an empty set.
  if (comparison && comparison->crowded.runs > 0 && comparison->alone.runs > 0) {
    double ratio = comparison->crowded.seconds / comparison->alone.seconds;
    goals.Check(ratio <= kCrowdedFolderTolerance,
                comparison->crowded.operation + " beside " + FormatCount(comparison->neighbours) +
                    " files against an empty folder: " + FormatRatio(ratio) + " × (at most " +
                    FormatRatio(kCrowdedFolderTolerance) + ")");
  } else if (comparison) {
    // Failures() looks only at the summaries, so a comparison without a usable result is counted
    // as missed here.
    goals.Check(false, "the crowded folder's calls failed: " +
                           TrimmedError(comparison->crowded.error + comparison->alone.error));
  }
  // The goals above pass over operations without a successful run; this makes their failures count
  // in the result.
  goals.Failures();
  out << "```\n";
  return goals.all_met();
}

}  // namespace fltsim::bench
