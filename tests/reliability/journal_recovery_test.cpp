// A writer killed while it writes a file in place: the next call that takes
// the file's lock must find the file's old bytes or its new ones, never a
// mix, and nothing of the killed save left beside it. The writer dies inside
// a chosen system call of the save, through the platform layer's table of system calls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_calls.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

using platform::Calls;
using platform::PosixCalls;
using platform::RealCalls;

enum class DiesIn { kJournalWrite, kFileWrite, kJournalRemoval, kNothing };

DiesIn dies_in = DiesIn::kNothing;
int writes = 0;

// Writes half the bytes, then dies as SIGKILL would: without a word.
ssize_t HalfWriteThenDie(int fd, const iovec* pieces, int count) {
  size_t half = 0;
  for (int i = 0; i < count; ++i) half += pieces[i].iov_len;
  half /= 2;
  iovec first = {pieces[0].iov_base, half < pieces[0].iov_len ? half : pieces[0].iov_len};
  (void)RealCalls().writev(fd, &first, 1);
  ::_exit(0);
}

const PosixCalls kDyingCalls = [] {
  PosixCalls calls = RealCalls();
  calls.writev = [](int fd, const iovec* pieces, int count) -> ssize_t {
    ++writes;  // the journal's write comes first, then the file's
    if ((dies_in == DiesIn::kJournalWrite && writes == 1) ||
        (dies_in == DiesIn::kFileWrite && writes == 2)) {
      return HalfWriteThenDie(fd, pieces, count);
    }
    return RealCalls().writev(fd, pieces, count);
  };
  calls.unlink = [](const char* path) {
    if (dies_in == DiesIn::kJournalRemoval) ::_exit(0);
    return RealCalls().unlink(path);
  };
  return calls;
}();

struct Case {
  const char* name;
  DiesIn dies_in;
  bool new_bytes_stand;
};

TEST(JournalRecoveryTest, TheNextCallFindsOldOrNewBytesAndNoLeftovers) {
  const Case cases[] = {
      {"killed while writing the journal", DiesIn::kJournalWrite, false},
      {"killed while writing the file", DiesIn::kFileWrite, false},
      {"killed before removing the journal", DiesIn::kJournalRemoval, false},
      {"not killed", DiesIn::kNothing, true},
  };
  // Large enough that half a write leaves a file unlike either.
  const std::string old_bytes(100000, 'o');
  const std::string new_bytes(90000, 'n');
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (bool writable_directory : {true, false}) {
      TempDir dir;
      std::string folder = dir.File("folder");
      std::string state = dir.File("state");
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      std::string path = folder + "/aircraft.cfg";
      WriteBytes(path, old_bytes);
      // A second name makes the save write in place.
      ASSERT_EQ(::link(path.c_str(), dir.File("second-name.cfg").c_str()), 0);
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      if (!writable_directory) {
        // As root any directory is writable; the fault seam says otherwise.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      }
      ASSERT_EQ(RunInChild([&] {
                  PosixCalls chosen = kDyingCalls;
                  if (!writable_directory) {
                    chosen.open = [](const char* name, int flags, mode_t mode) {
                      if ((flags & O_CREAT) != 0 &&
                          std::string(name).find("/folder/") != std::string::npos) {
                        errno = EACCES;
                        return -1;
                      }
                      return RealCalls().open(name, flags, mode);
                    };
                  }
                  Calls() = chosen;
                  dies_in = test.dies_in;
                  platform::FileLock lock;
                  if (!lock.Acquire(path.c_str()).ok()) return 2;
                  return platform::ReplaceFileContents(path.c_str(), {new_bytes}).ok() ? 0 : 1;
                }),
                0)
          << (writable_directory ? "journal beside the file" : "journal in the state directory");

      platform::FileLock next;
      ASSERT_TRUE(next.Acquire(path.c_str()).ok());
      EXPECT_EQ(ReadBytes(path), test.new_bytes_stand ? new_bytes : old_bytes);
      EXPECT_TRUE(TemporaryFilesIn(folder).empty());
      EXPECT_TRUE(TemporaryFilesIn(state + "/fltsim").empty());
      ::unsetenv("XDG_STATE_HOME");
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
