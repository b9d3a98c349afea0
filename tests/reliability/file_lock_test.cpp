// The lock an edit holds: other processes see the file as in use for the
// whole edit, and a process waiting for it gives up after a bounded time
// rather than hanging its host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fltsim.h"
#include "profile/profile.h"
#include "platform/file_system.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

TEST(FileLockTest, AnEditHoldsTheFileAgainstOtherProcessesUntilItEnds) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=Held\n");
  // The holder is a process of its own: a forked child of a holder would
  // share its open edit and its lock.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    profile::Edit edit(path.c_str(), profile::Checks::kNone);
    char byte = edit.status().ok() ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  ::close(release[0]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1);

  EXPECT_EQ(RunInChild([&] { return platform::CheckOpensExclusively(path.c_str()).ok() ? 1 : 0; }), 0);
  auto start = std::chrono::steady_clock::now();
  int waited = RunInChild([&] {
    platform::FileLock lock;
    return static_cast<int>(lock.Acquire(path.c_str()).code());
  });
  EXPECT_EQ(waited, static_cast<int>(Status::Code::kBusy));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
      << "the wait is bounded";
  EXPECT_EQ(RunInChild([&] { return AddTitle(path, "Another") ? 1 : 0; }), 0);
  // A record read from a file in use would be all defaults, not the file's.
  EXPECT_EQ(RunInChild([&] {
              FltSimEntry entry;
              entry.title = "kept";
              unsigned char loaded = ::LoadFltSimEntry(path.c_str(), "fltsim.0", &entry);
              return loaded == 0 && entry.title == "kept" ? 1 : 0;
            }),
            1)
      << "a held file must fail the load and leave the record as it was";

  ::close(release[1]);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(RunInChild([&] { return platform::CheckOpensExclusively(path.c_str()).ok() ? 1 : 0; }), 1);
  EXPECT_EQ(RunInChild([&] { return AddTitle(path, "Another") ? 1 : 0; }), 1);
}

// The hold's steps go in their order: the file is never read before what a
// killed save left is cleared, nor read twice through the one descriptor
// (the second read would start at the end and give nothing).
TEST(FileLockTest, StepsOutOfOrderAreRefused) {
  TempDir dir;
  const std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=Alpha\n");
  platform::FileLock lock;
  std::string contents;
  EXPECT_EQ(lock.Recover().code(), Status::Code::kInvalid) << "nothing held";
  ASSERT_TRUE(
      lock.Acquire(path.c_str(), platform::FileLock::Check::kNone, platform::FileLock::Then::kRead)
          .ok());
  EXPECT_EQ(lock.Read(&contents).code(), Status::Code::kInvalid) << "not recovered";
  ASSERT_TRUE(lock.Recover().ok());
  ASSERT_TRUE(lock.Read(&contents).ok());
  EXPECT_EQ(contents, "[fltsim.0]\ntitle=Alpha\n");
  EXPECT_TRUE(lock.read_state().known);
  EXPECT_EQ(lock.Read(&contents).code(), Status::Code::kInvalid) << "read twice";
  lock.Release();
  EXPECT_EQ(lock.Read(&contents).code(), Status::Code::kInvalid) << "released";
}

}  // namespace
}  // namespace fltsim::testing
