// An installer killed at any moment: a child adds and deletes a variation in
// a loop and is killed with SIGKILL at random times. After every kill the
// file must hold exactly the bytes before or after one call, and a temporary
// file a killed save left behind must be gone after the next call.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "fltsim.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr char kTitle[] = "Killed Mid-Call";

// FLTSIM_CRASH_KILLS sets the number of kills for a long run.
int KillCount() {
  const char* value = std::getenv("FLTSIM_CRASH_KILLS");
  return value != nullptr ? std::atoi(value) : 600;
}

TEST(CrashLoopTest, KilledCallsLeaveOneWholeState) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  const std::string original =
      CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg");

  // The two states the loop moves between, from an undisturbed run.
  WriteBytes(path, original);
  ASSERT_EQ(RunInChild([&] { return AddTitle(path, kTitle); }), 1);
  const std::string added = ReadBytes(path);
  ASSERT_EQ(RunInChild([&] { return ::DeleteFltSimEntry(path.c_str(), kTitle); }), 1);
  const std::string deleted = ReadBytes(path);
  WriteBytes(path, original);

  std::random_device seed_source;
  unsigned seed = seed_source();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int kills = KillCount();
  int states_seen[3] = {0, 0, 0};
  int kills_inside_a_save = 0;  // a temporary file shows the save had begun
  for (int kill = 0; kill < kills; ++kill) {
    pid_t child = ::fork();
    if (child == 0) {
      for (;;) {
        (void)AddTitle(path, kTitle);
        (void)::DeleteFltSimEntry(path.c_str(), kTitle);
      }
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    std::string now = ReadBytes(path);
    bool whole = now == original || now == added || now == deleted;
    ASSERT_TRUE(whole) << "torn file after kill " << kill << " (seed " << seed << ")";
    ++states_seen[now == original ? 0 : now == added ? 1 : 2];
    // Each call clears what an earlier killed save left: never more than the
    // temporary file of the one save that was killed.
    size_t leftovers = TemporaryFilesIn(dir.path().string()).size();
    ASSERT_LE(leftovers, 1u) << "after kill " << kill;
    if (leftovers == 1) ++kills_inside_a_save;
  }
  ASSERT_EQ(RunInChild([&] { return AddTitle(path, kTitle); }), 1);
  EXPECT_EQ(ReadBytes(path), added);
  EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
  EXPECT_GT(states_seen[1] + states_seen[2], 0)
      << "no call ever completed: the kills came too soon";
  std::printf(
      "crash loop: %d kills (seed %u), %d inside a save; states original/added/deleted: "
      "%d/%d/%d\n",
      kills, seed, kills_inside_a_save, states_seen[0], states_seen[1], states_seen[2]);
}

}  // namespace
}  // namespace fltsim::testing
