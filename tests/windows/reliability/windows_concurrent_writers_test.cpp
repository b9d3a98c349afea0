// Several host processes add different variations to one file at the same
// time. Every call either returns true and its variation is in the final
// file, or returns false; no successful change is lost and the file is never
// torn.
//
// Writers that meet wait for each other's edit (a named mutex of the file)
// for a bounded time instead of failing at once, and each save renames in
// one step, so nearly every call succeeds.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

constexpr int kWriters = 6;
constexpr int kCallsPerWriter = 8;
constexpr int kRounds = 5;

const std::string kStart =
    "[general]\r\natc_type=CUB\r\n\r\n[fltsim.0]\r\ntitle=Cub Red\r\nsim=Cub\r\n";

struct Writer {
  PROCESS_INFORMATION process{};
  std::string prefix;
};

Writer Start(const std::string& path, const std::string& prefix) {
  Writer writer;
  writer.prefix = prefix;
  std::string command = std::string("\"") + FLTSIM_WINDOWS_WRITER + "\" \"" + path + "\" \"" +
                        prefix + "\" " + std::to_string(kCallsPerWriter);
  EXPECT_TRUE(StartProcess(command, &writer.process)) << "cannot start " << command;
  return writer;
}

TEST(WindowsConcurrentWritersTest, NoSuccessfulAddIsLost) {
  int calls = 0;
  int succeeded_calls = 0;
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    std::string path = dir.File("aircraft.cfg");
    WriteBytes(path, kStart);

    std::vector<Writer> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.push_back(Start(path, "Writer " + std::to_string(w)));

    std::set<std::string> succeeded;
    for (Writer& writer : writers) {
      ASSERT_EQ(::WaitForSingleObject(writer.process.hProcess, 120000), WAIT_OBJECT_0);
      DWORD bits = 0;
      ASSERT_TRUE(::GetExitCodeProcess(writer.process.hProcess, &bits));
      ::CloseHandle(writer.process.hProcess);
      ::CloseHandle(writer.process.hThread);
      ASSERT_LT(bits, 1u << kCallsPerWriter) << writer.prefix << " failed to run";
      for (int i = 0; i < kCallsPerWriter; ++i) {
        ++calls;
        if ((bits & (1u << i)) != 0) succeeded.insert(writer.prefix + " " + std::to_string(i));
      }
    }
    succeeded_calls += static_cast<int>(succeeded.size());

    std::vector<std::string> titles = TitlesIn(path);
    for (const std::string& title : succeeded) {
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end())
          << "round " << round << ": lost " << title;
    }
    // Nothing but the first variation and the successful ones, each once.
    std::set<std::string> unique(titles.begin(), titles.end());
    EXPECT_EQ(unique.size(), titles.size()) << "round " << round << ": a variation twice";
    EXPECT_EQ(titles.size(), succeeded.size() + 1) << "round " << round;
    EXPECT_TRUE(ReadBytes(path).starts_with(kStart.substr(0, kStart.find("[fltsim.0]"))))
        << "round " << round << ": the file is torn";
    EXPECT_EQ(StrayFilesIn(dir.path().string(), {"aircraft.cfg"}), std::vector<std::string>{});
  }
  std::printf("concurrent writers: %d calls, %d returned true\n", calls, succeeded_calls);
  EXPECT_GT(succeeded_calls, 0);
}

}  // namespace
}  // namespace fltsim::testing
