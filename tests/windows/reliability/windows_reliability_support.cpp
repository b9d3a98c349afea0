/*
 * Clears cached entries, lists unexpected names in a directory and starts child processes for the
 * reliability tests.
 */
#include "windows/reliability/windows_reliability_support.h"

#include <cctype>
#include <filesystem>
#include <string_view>

#include "entries/entry_cache.h"
#include "fltsim.h"
#include "support/temp_dir.h"

namespace fltsim::testing {

void ForgetEntries() { TheEntryCache().clear(); }

std::vector<std::string> StrayFilesIn(const std::string& directory,
                                      const std::set<std::string>& expected) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    // Subdirectories count as stray too, and names must match exactly, including case.
    if (!expected.contains(name)) stray.push_back(name);
  }
  return stray;
}

bool StartProcess(std::string command, PROCESS_INFORMATION* process) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // CreateProcessA may modify the command line, so it gets this function's own writable copy.
    if (::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, process)) {
      // The caller now owns both handles in `process` and must close them.
      return true;
    }
    ::Sleep(50);
  }
  // Five failed tries, each followed by a 50 ms sleep, take about 250 ms.
  return false;
}

}  // namespace fltsim::testing
