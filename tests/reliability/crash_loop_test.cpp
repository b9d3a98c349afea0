// An installer killed at any moment: a child adds and deletes a variation in
// a loop and is killed with SIGKILL at random times, for each way a file can
// be saved (renamed over: a plain file, a symbolic link's target; written in
// place with a journal: a hard-linked file, a file in a directory its caller
// cannot write). After every kill the file must still be there, and once the
// next call has run it must hold exactly the bytes before or after one call,
// with nothing left of the killed save.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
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
// The ordinary user that calls in the read-only directory run as, when the
// tests run as root (who may write any directory).
constexpr uid_t kOrdinaryUser = 65534;

// FLTSIM_CRASH_KILLS sets the number of kills per layout for a long run.
int KillCount() {
  const char* value = std::getenv("FLTSIM_CRASH_KILLS");
  return value != nullptr ? std::atoi(value) : 300;
}

enum class Layout { kPlain, kSymlinked, kHardLinked, kReadOnlyDirectory };

const char* LayoutName(Layout layout) {
  const char* const names[] = {"Plain", "Symlinked", "HardLinked", "ReadOnlyDirectory"};
  return names[static_cast<int>(layout)];
}

class CrashLoopTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    folder = GetParam() == Layout::kReadOnlyDirectory ? dir.File("readonly") : dir.path().string();
    path = folder + "/aircraft.cfg";
    ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
    if (folder != dir.path().string()) {
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
  }

  // Lays the file out with `bytes`: `path` is the name the calls use.
  void Lay(const std::string& bytes) {
    switch (GetParam()) {
      case Layout::kSymlinked:
        WriteBytes(dir.File("real.cfg"), bytes);
        std::remove(path.c_str());
        ASSERT_EQ(::symlink("real.cfg", path.c_str()), 0);
        break;
      case Layout::kHardLinked:
        std::remove(second_name().c_str());
        WriteBytes(path, bytes);
        ASSERT_EQ(::link(path.c_str(), second_name().c_str()), 0);
        break;
      case Layout::kReadOnlyDirectory:
        ::chmod(folder.c_str(), 0755);
        WriteBytes(path, bytes);
        if (::geteuid() == 0) {
          ASSERT_EQ(::chown(path.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
          ASSERT_EQ(::chown(state.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        break;
      case Layout::kPlain:
        WriteBytes(path, bytes);
        break;
    }
  }

  // In a child: runs as the layout's caller would.
  void BecomeCaller() const {
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    if (GetParam() == Layout::kReadOnlyDirectory && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 ||
         ::setuid(kOrdinaryUser) != 0)) {
      ::_exit(254);
    }
  }

  int Call(const std::function<int()>& body) const {
    return RunInChild([&] {
      BecomeCaller();
      return body();
    });
  }

  size_t Leftovers() const {
    return TemporaryFilesIn(folder).size() + TemporaryFilesIn(state + "/fltsim").size();
  }

  std::string second_name() const { return dir.File("second-name.cfg"); }

  TempDir dir;
  std::string state = dir.File("state");
  std::string folder;
  std::string path;
};

TEST_P(CrashLoopTest, KilledCallsLeaveOneWholeState) {
  const std::string original =
      CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg");

  // The two states the loop moves between, from an undisturbed run.
  Lay(original);
  ASSERT_EQ(Call([&] { return AddTitle(path, kTitle); }), 1);
  const std::string added = ReadBytes(path);
  ASSERT_EQ(Call([&] { return ::DeleteFltSimEntry(path.c_str(), kTitle); }), 1);
  const std::string deleted = ReadBytes(path);
  Lay(original);

  std::random_device seed_source;
  unsigned seed = seed_source();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  int kills = KillCount();
  int states_seen[3] = {0, 0, 0};
  int kills_inside_a_save = 0;  // a temporary file or a journal shows the save had begun
  int torn_until_the_next_call = 0;  // killed while writing in place: the journal mends it
  for (int kill = 0; kill < kills; ++kill) {
    pid_t child = ::fork();
    if (child == 0) {
      BecomeCaller();
      for (;;) {
        (void)AddTitle(path, kTitle);
        (void)::DeleteFltSimEntry(path.c_str(), kTitle);
      }
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << "the file went missing after kill " << kill;
    if (Leftovers() > 0) ++kills_inside_a_save;
    std::string killed = ReadBytes(path);
    if (killed != original && killed != added && killed != deleted) ++torn_until_the_next_call;
    // The next call, even one that only reads, finishes what the killed one
    // left: a journal's old bytes are written back, its files removed.
    ASSERT_EQ(Call([&] { return ::LoadAllFltSimEntries(path.c_str()) >= 0 ? 1 : 0; }), 1);
    std::string now = ReadBytes(path);
    bool whole = now == original || now == added || now == deleted;
    ASSERT_TRUE(whole) << "torn file after kill " << kill << " (seed " << seed << ")";
    ++states_seen[now == original ? 0 : now == added ? 1 : 2];
    ASSERT_EQ(Leftovers(), 0u) << "after kill " << kill;
    if (GetParam() == Layout::kHardLinked) {
      ASSERT_EQ(ReadBytes(second_name()), now) << "the names split after kill " << kill;
    }
  }
  ASSERT_EQ(Call([&] { return AddTitle(path, kTitle); }), 1);
  EXPECT_EQ(ReadBytes(path), added);
  EXPECT_EQ(Leftovers(), 0u);
  EXPECT_GT(states_seen[1] + states_seen[2], 0)
      << "no call ever completed: the kills came too soon";
  std::printf(
      "crash loop (%s): %d kills (seed %u), %d inside a save, %d torn until the next call; "
      "states original/added/deleted: %d/%d/%d\n",
      LayoutName(GetParam()), kills, seed, kills_inside_a_save, torn_until_the_next_call,
      states_seen[0], states_seen[1], states_seen[2]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CrashLoopTest,
                         ::testing::Values(Layout::kPlain, Layout::kSymlinked, Layout::kHardLinked,
                                           Layout::kReadOnlyDirectory),
                         [](const ::testing::TestParamInfo<Layout>& layout) {
                           return std::string(LayoutName(layout.param));
                         });

}  // namespace
}  // namespace fltsim::testing
