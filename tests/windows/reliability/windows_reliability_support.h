// Helpers shared by the Windows reliability tests: a plain variation added
// through the export, a fresh cache between runs in one process, the names a
// directory holds beyond those a test put there, and starting a process.
#ifndef FLTSIM_TESTS_WINDOWS_RELIABILITY_SUPPORT_H
#define FLTSIM_TESTS_WINDOWS_RELIABILITY_SUPPORT_H

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// AddTitle and TitlesIn are shared with the other test suites.
#include "support/direct_calls.h"
#include "support/raw_sections.h"

namespace fltsim::testing {

// Empties the variation cache, as a newly loaded DLL has it.
void ForgetEntries();

// Entries of `directory` whose names are not in `expected`: what a save left.
std::vector<std::string> StrayFilesIn(const std::string& directory,
                                      const std::set<std::string>& expected);

// Starts `command` (a program and its arguments, quoted as needed); false
// when it could not be started. Wine now and then fails to start a process on
// a loaded machine (error 1359), so a start is tried a few times.
bool StartProcess(std::string command, PROCESS_INFORMATION* process);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_WINDOWS_RELIABILITY_SUPPORT_H
