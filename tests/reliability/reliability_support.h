// Helpers shared by the reliability tests: calls of the exports with a plain
// variation, children that run one call in a process of their own, and a look
// for the temporary files a save leaves only when it goes wrong.
#ifndef FLTSIM_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H
#define FLTSIM_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

// AddTitle and TitlesIn are shared with the other test suites.
#include "support/direct_calls.h"
#include "support/raw_sections.h"

namespace fltsim::testing {

// Runs `body` in a forked child and returns its result (0-255), or -1 when
// the child died of a signal. The child starts with the parent's memory, so a
// parent that never called an export gives it an empty cache, as a new host
// process has.
int RunInChild(const std::function<int()>& body);

// Runs a program with `arguments`, its output discarded, and returns its exit
// status; -1 when it died of a signal or ran longer than `seconds` (it is
// then killed).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int seconds);

// Names in `directory` of the files a save leaves only when it is cut short:
// its temporary file and its journal (".<name>.fltsim-tmp",
// ".<name>.fltsim-journal", or "journal-<device>-<inode>" in the per-user
// state directory). None when the directory does not exist.
std::vector<std::string> TemporaryFilesIn(const std::string& directory);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_RELIABILITY_RELIABILITY_SUPPORT_H
