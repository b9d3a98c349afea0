// A host killed at any moment, on Windows: a child process adds and deletes
// a variation in a loop and is terminated at random times, on a plain file
// (saved by a rename) and on a file with a second name (saved in place,
// behind a journal). The file must never go missing; once the next call has
// taken the file, it must hold exactly the bytes before or after one call,
// and nothing that the killed save left may remain beside it.
//
// FLTSIM_KILL_LOOP_KILLS sets the number of kills of each layout for a long
// run; the default keeps the suite quick.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fltsim.h"
#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

constexpr char kTitle[] = "Killed Mid-Call";

int KillCount() {
  const char* value = std::getenv("FLTSIM_KILL_LOOP_KILLS");
  return value != nullptr ? std::atoi(value) : 25;
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HANDLE StartTarget(const std::string& path) {
  std::string command = std::string("\"") + FLTSIM_WINDOWS_KILL_TARGET + "\" \"" + path + "\" \"" +
                        kTitle + "\"";
  PROCESS_INFORMATION process{};
  if (!StartProcess(command, &process)) return nullptr;
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

struct Layout {
  const char* name;
  bool second_name;  // a hard link: saved in place
};

class WindowsKillLoopTest : public ::testing::TestWithParam<Layout> {};

TEST_P(WindowsKillLoopTest, KilledCallsLeaveOneWholeStateAndNoLeftover) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  std::string link = dir.File("second-name.cfg");
  const std::string original =
      CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg");
  WriteBytes(path, original);
  std::set<std::string> names = {"aircraft.cfg"};
  if (GetParam().second_name) {
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
    names.insert("second-name.cfg");
  }

  // The states the loop moves between, from an undisturbed run.
  ForgetEntries();
  ASSERT_EQ(AddTitle(path, kTitle), 1);
  const std::string added = ReadBytes(path);
  ForgetEntries();
  ASSERT_EQ(::DeleteFltSimEntry(path.c_str(), kTitle), 1);
  const std::string deleted = ReadBytes(path);
  ASSERT_EQ(StrayFilesIn(dir.path().string(), names), std::vector<std::string>{});

  std::random_device seed_source;
  unsigned seed = seed_source();
  std::mt19937 random(seed);
  // Starting a process under Wine takes tens of milliseconds.
  std::uniform_int_distribution<DWORD> delay_ms(0, 150);
  int kills = KillCount();
  int states_seen[3] = {0, 0, 0};
  int kills_inside_a_save = 0;  // a side file shows the save had begun
  for (int kill = 0; kill < kills; ++kill) {
    HANDLE target = StartTarget(path);
    ASSERT_NE(target, nullptr) << "cannot start " << FLTSIM_WINDOWS_KILL_TARGET;
    ::Sleep(delay_ms(random));
    ::TerminateProcess(target, 9);
    ::WaitForSingleObject(target, INFINITE);
    ::CloseHandle(target);

    ASSERT_TRUE(Exists(path)) << "missing after kill " << kill << " (seed " << seed << ")";
    std::vector<std::string> left = StrayFilesIn(dir.path().string(), names);
    ASSERT_LE(left.size(), 1u) << "after kill " << kill;
    if (!left.empty()) ++kills_inside_a_save;

    // The next call takes the file and clears what the killed one left.
    ForgetEntries();
    ASSERT_GT(::LoadAllFltSimEntries(path.c_str()), 0) << "after kill " << kill;
    std::string now = ReadBytes(path);
    bool whole = now == original || now == added || now == deleted;
    ASSERT_TRUE(whole) << "torn file after kill " << kill << " (seed " << seed << ")";
    ++states_seen[now == original ? 0 : now == added ? 1 : 2];
    ASSERT_EQ(StrayFilesIn(dir.path().string(), names), std::vector<std::string>{})
        << "after kill " << kill;
    if (GetParam().second_name) {
      ASSERT_EQ(ReadBytes(link), now) << "the names split";
    }
  }
  EXPECT_GT(states_seen[1] + states_seen[2], 0) << "no call ever completed: the kills came too soon";
  std::printf(
      "kill loop (%s): %d kills (seed %u), %d inside a save; states original/added/deleted: "
      "%d/%d/%d\n",
      GetParam().name, kills, seed, kills_inside_a_save, states_seen[0], states_seen[1],
      states_seen[2]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowsKillLoopTest,
                         ::testing::Values(Layout{"plain", false}, Layout{"hard_linked", true}),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace fltsim::testing
