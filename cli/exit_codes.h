// What the command reports to the shell, and the one-line failure message.
#ifndef FLTSIM_CLI_EXIT_CODES_H
#define FLTSIM_CLI_EXIT_CODES_H

#include <string>
#include <string_view>

#include "core_api/basics.h"

namespace fltsim::cli {

// Scripts rely on these; none is ever renumbered.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;      // the operation failed, or check found problems
inline constexpr int kExitUsage = 2;       // the command line cannot be run as written
inline constexpr int kExitUnreadable = 3;  // a file (or folder) could not be read

// Prints "FILE: reason" on stderr (the reason's own mention of the file is
// not repeated) and returns kExitFailed.
int ReportFailure(std::string_view path, std::string_view reason);
int ReportFailure(std::string_view path, const Status& status);

// The same for a file that could not be read at all; returns kExitUnreadable.
int ReportUnreadable(std::string_view path, const Status& status);

// The one-line form of a failure: "FILE: reason".
std::string FailureLine(std::string_view path, std::string_view reason);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_EXIT_CODES_H
