// A unified diff of two texts, in the form `patch` applies.
//
// Lines are split at LF only, so a CR stays part of its line and CR LF files
// round-trip through `patch` unchanged; a last line without a line break gets
// the usual "\ No newline at end of file" marker.
#ifndef FLTSIM_CLI_UNIFIED_DIFF_H
#define FLTSIM_CLI_UNIFIED_DIFF_H

#include <string>
#include <string_view>

namespace fltsim::cli {

// The diff from `before` to `after` with three lines of context, both sides
// labelled `label`; empty when the texts are equal.
std::string UnifiedDiff(std::string_view before, std::string_view after, std::string_view label);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_UNIFIED_DIFF_H
