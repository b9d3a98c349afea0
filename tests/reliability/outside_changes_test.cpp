// A program that does not take fltsim's hold changes the file while an edit
// of it is under way: the save sees it and writes nothing, so that what the
// other program wrote stays, whether the save would rename a new file over
// the old one or write in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "base/status.h"
#include "platform/file_system.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr char kFile[] = "[fltsim.0]\ntitle=Alpha\n";
constexpr char kAppended[] = "[fltsim.1]\ntitle=Written by another program\n";

struct Change {
  const char* what;
  std::function<void(const std::string& path)> make;
  std::string bytes_after;
};

TEST(OutsideChangesTest, ASaveWritesNothingOverAChangeItDidNotRead) {
  const Change changes[] = {
      {"lines appended",
       [](const std::string& path) { std::ofstream(path, std::ios::app) << kAppended; },
       std::string(kFile) + kAppended},
      {"replaced by a rename",
       [](const std::string& path) {
         WriteBytes(path + ".new", kAppended);
         ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
       },
       kAppended},
  };
  for (const Change& change : changes) {
    for (bool in_place : {false, true}) {
      SCOPED_TRACE(std::string(change.what) + (in_place ? ", written in place" : ", renamed"));
      TempDir dir;
      const std::string path = dir.File("aircraft.cfg");
      WriteBytes(path, kFile);
      if (in_place) {
        ASSERT_EQ(::link(path.c_str(), dir.File("second-name.cfg").c_str()), 0);
      }
      ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);

      platform::FileLock lock;
      std::string contents;
      ASSERT_TRUE(lock.Acquire(path.c_str(), platform::FileLock::Check::kNone,
                               platform::FileLock::Then::kRead)
                      .ok());
      ASSERT_TRUE(lock.Recover().ok());
      ASSERT_TRUE(lock.Read(&contents).ok());
      change.make(path);
      Status saved = platform::ReplaceFileContents(path.c_str(), {"[fltsim.0]\ntitle=Mine\n"},
                                                   &lock.read_state());
      lock.Release();
      EXPECT_EQ(saved.code(), Status::Code::kBusy) << saved.message();
      EXPECT_NE(saved.message().find("another program"), std::string::npos) << saved.message();
      EXPECT_EQ(ReadBytes(path), change.bytes_after);
      EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
      EXPECT_TRUE(TemporaryFilesIn(dir.File("state/fltsim")).empty());
      ::unsetenv("XDG_STATE_HOME");
    }
  }
}

// The edit's own clearing of the read-only attribute is no outside change.
TEST(OutsideChangesTest, TheEditsOwnAttributeChangeIsNotAnotherProgramsWrite) {
  TempDir dir;
  const std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, kFile);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  platform::FileLock lock;
  std::string contents;
  ASSERT_TRUE(
      lock.Acquire(path.c_str(), platform::FileLock::Check::kNone, platform::FileLock::Then::kRead)
          .ok());
  ASSERT_TRUE(lock.Recover().ok());
  ASSERT_TRUE(lock.Read(&contents).ok());
  ASSERT_TRUE(lock.MakeWritable(path.c_str()));
  EXPECT_TRUE(
      platform::ReplaceFileContents(path.c_str(), {"[fltsim.0]\ntitle=Mine\n"}, &lock.read_state())
          .ok());
}

}  // namespace
}  // namespace fltsim::testing
