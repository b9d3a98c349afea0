// The POSIX file services: the open check, the read-only attribute, and the
// atomic replacement of a file's contents.
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace fltsim::platform {
namespace {

using fltsim::testing::ReadBytes;
using fltsim::testing::TempDir;
using fltsim::testing::WriteBytes;

// These tests drive the file services on real files in a temporary directory: the open check,
// clearing the read-only attribute, reading a whole file and replacing its contents. Direct system
// calls set up the starting state (modes, links, locks, attributes), and stat, lstat or a new read
// then shows what the service left behind. ModeOf serves those checks: it follows symbolic links
// and keeps the permission, set-id and sticky bits but drops the file type. The lock test starts a
// second process, and the state directory test changes an environment variable for the length of
// one save.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(PosixFileSystemTest, OpenCheckAcceptsOnlyRegularFilesNobodyHolds) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "[a]\n");
  std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string link = dir.File("link");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string dangling = dir.File("dangling");
  ASSERT_EQ(::symlink(dir.File("nothing").c_str(), dangling.c_str()), 0);

  // A link counts as what it leads to, so the link to a regular file passes and the dangling one
  // fails. The fifo has no writer, and a plain blocking open for reading would hang on it, so that
  // row also shows that the check returns.
  const std::pair<std::string, bool> cases[] = {
      {file, true},  {link, true},       {dir.File("missing"), false}, {dir.path().string(), false},
      {fifo, false}, {"/dev/null", false}, {dangling, false},          {"", false},
  };
  for (const auto& [path, openable] : cases) EXPECT_EQ(CheckOpensExclusively(path.c_str()).ok(), openable) << path;
  EXPECT_FALSE(CheckOpensExclusively(nullptr).ok());

}

// Another call's edit holds an flock for as long as it runs: the check waits
// for it. A record lock is some other program's, which may never let go.
TEST(PosixFileSystemTest, OpenCheckWaitsForAnEditButNotForARecordLock) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "[a]\n");
  // An flock belongs to the open file, not to the process, so this descriptor can hold off the
  // check although both run in the same process. Closing it in the thread is what releases the
  // lock.
  int holder = ::open(file.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(holder);
  });
  EXPECT_TRUE(CheckOpensExclusively(file.c_str()).ok()) << "the hold ended well within the wait";
  // Joining before the fork makes sure the holder is closed: a child that inherited the descriptor
  // would keep the flock alive.
  release.join();

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Record locks belong to a process and never conflict within it, so a second process has to hold
  // this one.
  pid_t other_program = ::fork();
  if (other_program == 0) {
    // A write lock needs a descriptor open for writing.
    int fd = ::open(file.c_str(), O_RDWR);
    // The zeroed start and length, counted from SEEK_SET, cover the whole file.
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    char locked = ::fcntl(fd, F_SETLK, &record) == 0 ? 1 : 0;
    (void)!::write(ready[1], &locked, 1);
    ::pause();
  }
  char locked = 0;
  // This read blocks until the child has tried for its lock, so the check cannot run too early.
  // The child then pauses and keeps the lock until it is killed.
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  EXPECT_EQ(locked, 1);
  EXPECT_FALSE(CheckOpensExclusively(file.c_str()).ok());
  ::kill(other_program, SIGKILL);
  ::waitpid(other_program, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(PosixFileSystemTest, ClearReadOnlyAddsOnlyTheOwnerWriteBit) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "[a]\n");
  // Each result is the old mode with 0200 added: 0405 becomes 0605, and 0640 already has the bit
  // and stays the same.
  const std::pair<mode_t, mode_t> cases[] = {{0444, 0644}, {0405, 0605}, {0640, 0640}, {0500, 0700}};
  for (const auto& [before, after] : cases) {
    ASSERT_EQ(::chmod(file.c_str(), before), 0);
    // A fixed time in the past exposes any rewrite: a chmod leaves the modification time alone,
    // while writing the contents would move it to now.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ClearReadOnly(file.c_str());
    EXPECT_EQ(ModeOf(file), after) << std::oct << before;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
  }
}

TEST(PosixFileSystemTest, ReplaceKeepsModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "old");
  // 0604 is a mode that a newly created file would hardly get by default, so finding it afterwards
  // means it was carried over.
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
  ASSERT_TRUE(ReplaceFileContents(file.c_str(), "new").ok());
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(ModeOf(file), 0604u);
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n");
}

// Extended attributes stay with the file, whichever way it is saved.
TEST(PosixFileSystemTest, ReplaceKeepsExtendedAttributes) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  std::string other_name = dir.File("other-name.cfg");
  // The second pass gives the file another name, which calls for a save in place; the first lets a
  // new file take the old one's place, and the attribute must then be carried across.
  for (bool hard_linked : {false, true}) {
    WriteBytes(file, "old");
    // The length 9 leaves out the terminating NUL; the zeroed 16-byte buffer below supplies it for
    // the string comparison. Flags of 0 create or replace, so the second pass may set the
    // attribute again.
    if (::setxattr(file.c_str(), "user.origin", "installer", 9, 0) != 0) {
      GTEST_SKIP() << "this file system takes no user attributes";
    }
    if (hard_linked) {
      ASSERT_EQ(::link(file.c_str(), other_name.c_str()), 0);
    }
    ASSERT_TRUE(ReplaceFileContents(file.c_str(), {"new"}).ok());
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.origin", value, sizeof value), 9) << hard_linked;
    EXPECT_STREQ(value, "installer");
    EXPECT_EQ(ReadBytes(file), "new");
    std::remove(other_name.c_str());
  }
}

TEST(PosixFileSystemTest, ReplaceEditsTheTargetOfASymbolicLink) {
  TempDir dir;
  std::string file = dir.File("real.cfg");
  std::string link = dir.File("aircraft.cfg");
  WriteBytes(file, "old");
  // The relative target is resolved from the link's own directory, not from the working directory.
  ASSERT_EQ(::symlink("real.cfg", link.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(link.c_str(), {"new"}).ok());
  struct stat status {};
  // lstat looks at the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadBytes(file), "new");
}

TEST(PosixFileSystemTest, ReplaceKeepsHardLinksTogether) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  std::string other = dir.File("other-name.cfg");
  // The old text is longer than the new on purpose: overwriting in place without cutting the file
  // to length would leave "new contents".
  WriteBytes(file, "old contents");
  ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(file.c_str(), {"new"}).ok());
  EXPECT_EQ(ReadBytes(other), "new");
  EXPECT_EQ(ReadBytes(file), "new");
}

TEST(PosixFileSystemTest, ReadRefusesWhatIsNotARegularFile) {
  std::string contents;
  // /dev/zero never reaches an end, so a reader that did not check the file type first would not
  // return.
  EXPECT_EQ(ReadWholeFile("/dev/zero", &contents).code(), Status::Code::kUnsupported);
  EXPECT_EQ(ReadWholeFile("/nonexistent/aircraft.cfg", &contents).code(),
            Status::Code::kNotFound);
  TempDir dir;
  EXPECT_FALSE(ReadWholeFile(dir.path().c_str(), &contents).ok());
}

TEST(PosixFileSystemTest, ReplaceFailsWithoutTouchingAnythingWhenTheDirectoryIsMissing) {
  TempDir dir;
  EXPECT_FALSE(ReplaceFileContents(dir.File("missing/aircraft.cfg").c_str(), {"x"}).ok());
  // An empty listing shows that neither the missing directory nor a temporary file was created.
  EXPECT_EQ(dir.Listing(), "");
}

}  // namespace
}  // namespace fltsim::platform

namespace fltsim::platform {
namespace {

// The user's state directory may not be there yet, with its parents: it is
// made, closed to everybody else, as the XDG rules ask, and the save that
// needs a journal in it works.
TEST(PosixFileSystemTest, AnInPlaceSaveMakesAStateDirectoryThatIsNotThereYet) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "old");
  // The second name makes this a save in place, the kind that needs the journal.
  ASSERT_EQ(::link(file.c_str(), dir.File("other-name").c_str()), 0);
  const std::string state = dir.File("not/there/yet");
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  Status saved = ReplaceFileContents(file.c_str(), {"new"});
  ::unsetenv("XDG_STATE_HOME");
  // The status is checked only after the variable is unset, because a failed ASSERT returns at
  // once and would leave it set for later tests.
  ASSERT_TRUE(saved.ok()) << saved.message();
  EXPECT_EQ(ReadBytes(file), "new");
  // Three missing levels come from the path and the fourth, fltsim, is added by the save.
  for (const std::string& level : {dir.File("not"), dir.File("not/there"), state, state + "/fltsim"}) {
    struct stat status {};
    ASSERT_EQ(::stat(level.c_str(), &status), 0) << level;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << level;
  }
}

}  // namespace
}  // namespace fltsim::platform
