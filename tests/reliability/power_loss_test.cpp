// The power goes out at every system call of a save in turn: whatever the
// disk keeps of the writes that were never synced (power_loss_model.h), the
// next hold of the file (which applies a journal) must find exactly its old
// bytes or its new ones, and the new ones if the save had reported success.
// A save that leaves out one of its syncs fails here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/file_system.h"
#include "reliability/power_loss_model.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

const std::string kOldBytes =
    "[general]\r\natc_type=CUB\r\n\r\n"
    "[fltsim.0]\r\ntitle=Cub Red\r\nsim=Cub\r\ntexture=Red\r\n\r\n"
    "[flight_tuning]\r\ncruise_lift_scalar=1.0\r\n";
// Shorter than the old bytes: a write in place that stops before its
// truncation leaves a file that is neither.
const std::string kNewBytes = "[general]\r\natc_type=CUB\r\n\r\n[fltsim.0]\r\ntitle=Cub Blue\r\n";

struct Case {
  const char* name;
  bool hard_linked;  // a second name: the save writes in place, behind its journal
  bool (*save)(const std::string& path);
};

// A save as the library makes one: under the file's hold.
bool SaveHeld(const std::string& path) {
  platform::FileLock lock;
  return lock.Acquire(path.c_str()).ok() && lock.Recover().ok() &&
         platform::ReplaceFileContents(path.c_str(), {kNewBytes}).ok();
}

bool AddVariation(const std::string& path) { return AddTitle(path, "Power Loss") != 0; }

const Case kCases[] = {
    {"a file saved by a rename", false, SaveHeld},
    {"a file written in place", true, SaveHeld},
    {"AddFltSimEntry, saved by a rename", false, AddVariation},
    {"AddFltSimEntry, written in place", true, AddVariation},
};

// What a run with a loss in it tells the test, through a pipe from the child.
struct Report {
  int saved = 0;      // the save reported success before the loss struck
  int calls = 0;      // the calls it made, the one the loss struck included
  int uncertain = 0;  // changes whose landing the loss leaves open
  char lost_at[32] = "";
  char disk[1024] = "";  // what landed, or why the disk could not be made
};

class PowerLossTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_STATE_HOME", state.c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

  // Lays the file out afresh, saves it with the power lost at call `loss_at`
  // (never: 0) and leaves the disk where the uncertain changes in `landed`
  // (bit i: change i; extra bits are ignored) landed.
  Report Run(const Case& test, int loss_at, unsigned landed) {
    std::filesystem::remove_all(disk);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(state);
    WriteBytes(path, kOldBytes);
    if (test.hard_linked) {
      EXPECT_EQ(::link(path.c_str(), second_name.c_str()), 0);
    }
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    int exited = RunInChild([&] {
      Report report;
      try {
        PowerLossModel model(disk, pins, loss_at);
        bool saved = test.save(path);
        // A success that comes after the loss is never seen: the power is out.
        report.saved = saved && model.lost_at().empty() ? 1 : 0;
        report.calls = model.calls();
        std::strncpy(report.lost_at, model.lost_at().c_str(), sizeof report.lost_at - 1);
        report.uncertain = static_cast<int>(model.Uncertain().size());
        // Each combination is a run of its own: a save must leave few.
        if (report.uncertain > 10) throw std::runtime_error("more than 10 uncertain changes");
        unsigned all = (1U << report.uncertain) - 1;
        std::strncpy(report.disk, model.Settle(landed & all).c_str(), sizeof report.disk - 1);
      } catch (const std::exception& error) {
        std::strncpy(report.disk, error.what(), sizeof report.disk - 1);
        report.uncertain = -1;
      }
      return ::write(ends[1], &report, sizeof report) == sizeof report ? 0 : 1;
    });
    Report report;
    EXPECT_EQ(exited, 0);
    EXPECT_EQ(::read(ends[0], &report, sizeof report), static_cast<ssize_t>(sizeof report));
    ::close(ends[0]);
    ::close(ends[1]);
    return report;
  }

  // What the next call finds on the disk the loss left: the old bytes or
  // the new ones, and the new ones once the save had reported success.
  ::testing::AssertionResult Recovers(const Case& test, const std::string& new_bytes, bool saved) {
    platform::FileLock lock;
    Status held = lock.Acquire(path.c_str());
    if (held.ok()) held = lock.Recover();
    if (!held.ok()) {
      return ::testing::AssertionFailure() << "the next hold fails: " << held.message();
    }
    std::string bytes = ReadBytes(path);
    if (bytes != kOldBytes && bytes != new_bytes) {
      return ::testing::AssertionFailure()
             << "the file holds neither its old nor its new bytes (" << bytes.size() << " bytes):\n"
             << bytes;
    }
    if (saved && bytes != new_bytes) {
      return ::testing::AssertionFailure() << "the save reported success, the file is old";
    }
    if (test.hard_linked && ReadBytes(second_name) != bytes) {
      return ::testing::AssertionFailure() << "the two names split";
    }
    if (!TemporaryFilesIn(state + "/fltsim").empty()) {
      return ::testing::AssertionFailure() << "a journal stays: " << dir.Listing();
    }
    // A temporary file whose record the loss took cannot be proven
    // fltsim's, and stays; it must not stop the next save.
    if (!TemporaryFilesIn(folder).empty()) {
      if (Status next = platform::ReplaceFileContents(path.c_str(), {bytes}); !next.ok()) {
        return ::testing::AssertionFailure()
               << "a side file stops the next save: " << next.message();
      }
      for (const std::string& name : TemporaryFilesIn(folder)) {
        if (name != ".aircraft.cfg.fltsim-tmp") {
          return ::testing::AssertionFailure() << "a side file stays: " << dir.Listing();
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Every loss point of the save, with every combination of its uncertain
  // changes landing or not; stops at the first disk that loses the file.
  void Sweep(const Case& test) {
    Report clean = Run(test, 0, ~0U);
    ASSERT_EQ(clean.saved, 1) << clean.disk;
    const std::string new_bytes = ReadBytes(path);
    ASSERT_NE(new_bytes, kOldBytes);
    int disks = 0;
    // The call after the last one too: the loss right after the save returned.
    for (int loss_at = 1; loss_at <= clean.calls + 1; ++loss_at) {
      int combinations = 1;
      for (int landed = 0; landed < combinations; ++landed, ++disks) {
        Report run = Run(test, loss_at, static_cast<unsigned>(landed));
        ASSERT_GE(run.uncertain, 0) << run.disk;
        combinations = 1 << run.uncertain;
        ASSERT_TRUE(Recovers(test, new_bytes, run.saved == 1))
            << "power lost at call " << loss_at << " ("
            << (run.lost_at[0] != '\0' ? run.lost_at : "after the save") << "); " << run.disk;
      }
    }
    std::printf("power loss, %s: %d calls, %d disks after a loss\n", test.name, clean.calls, disks);
  }

  TempDir dir;
  std::string disk = dir.File("disk");
  std::string pins = dir.File("pins");  // beside the disk, on its file system
  std::string folder = disk + "/folder";
  std::string path = folder + "/aircraft.cfg";
  std::string second_name = folder + "/second-name.cfg";
  std::string state = disk + "/state";
};

TEST_F(PowerLossTest, EveryLossLeavesTheOldOrTheNewBytes) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    Sweep(test);
  }
}

}  // namespace
}  // namespace fltsim::testing
