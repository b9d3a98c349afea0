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

#include "base/status.h"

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
    // The file has two names, the journal one.
    struct stat status {};
    bool to_the_file = RealCalls().fstat(fd, &status) == 0 && status.st_nlink == 2;
    if ((dies_in == DiesIn::kJournalWrite && !to_the_file) ||
        (dies_in == DiesIn::kFileWrite && to_the_file)) {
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

// How the call after the kill names the file: the journal is found by what
// the file is, never by the name the killed save used.
enum class NextBy { kSameName, kOtherHardLink, kOtherSpelling, kSymbolicLink };

struct Case {
  const char* name;
  DiesIn dies_in;
  bool new_bytes_stand;
};

// A folder with the file, its other names and the caller's state directory.
struct Scene {
  Scene() {
    EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  }
  ~Scene() { ::unsetenv("XDG_STATE_HOME"); }

  // Lays the file out with a second name, which makes a save write in
  // place, and runs a save of `new_bytes` in a child that dies as `dies`.
  void KilledSave(DiesIn dies, const std::string& old_bytes, const std::string& new_bytes) {
    WriteBytes(path, old_bytes);
    ASSERT_EQ(::link(path.c_str(), other_name.c_str()), 0);
    ASSERT_EQ(::symlink(path.c_str(), symbolic_link.c_str()), 0);
    ASSERT_EQ(RunInChild([&] {
                Calls() = kDyingCalls;
                dies_in = dies;
                platform::FileLock lock;
                if (!lock.Acquire(path.c_str()).ok() || !lock.Recover().ok()) return 2;
                return platform::ReplaceFileContents(path.c_str(), {new_bytes}).ok() ? 0 : 1;
              }),
              0);
  }

  std::string NameFor(NextBy by) const {
    switch (by) {
      case NextBy::kSameName: return path;
      case NextBy::kOtherHardLink: return other_name;
      case NextBy::kOtherSpelling: return folder + "/./../folder//aircraft.cfg";
      case NextBy::kSymbolicLink: return symbolic_link;
    }
    return path;
  }

  std::vector<std::string> Journals() const { return TemporaryFilesIn(state + "/fltsim"); }

  TempDir dir;
  std::string folder = dir.File("folder");
  std::string state = dir.File("state");
  std::string path = folder + "/aircraft.cfg";
  std::string other_name = dir.File("second-name.cfg");
  std::string symbolic_link = dir.File("link.cfg");
};

// Large enough that half a write leaves a file unlike either.
const std::string kOldBytes(100000, 'o');
const std::string kNewBytes(90000, 'n');

TEST(JournalRecoveryTest, TheNextCallByAnyNameFindsOldOrNewBytesAndNoLeftovers) {
  const Case cases[] = {
      {"killed while writing the journal", DiesIn::kJournalWrite, false},
      {"killed while writing the file", DiesIn::kFileWrite, false},
      {"killed before removing the journal", DiesIn::kJournalRemoval, false},
      {"not killed", DiesIn::kNothing, true},
  };
  for (const Case& test : cases) {
    for (NextBy by : {NextBy::kSameName, NextBy::kOtherHardLink, NextBy::kOtherSpelling,
                      NextBy::kSymbolicLink}) {
      Scene scene;
      SCOPED_TRACE(std::string(test.name) + ", next call by " + scene.NameFor(by));
      scene.KilledSave(test.dies_in, kOldBytes, kNewBytes);
      platform::FileLock next;
      std::string contents;
      ASSERT_TRUE(next.Acquire(scene.NameFor(by).c_str(), platform::FileLock::Check::kNone,
                               platform::FileLock::Then::kRead)
                      .ok());
      ASSERT_TRUE(next.Recover().ok());
      ASSERT_TRUE(next.Read(&contents).ok());
      const std::string& expected = test.new_bytes_stand ? kNewBytes : kOldBytes;
      EXPECT_EQ(contents, expected);
      next.Release();
      EXPECT_EQ(ReadBytes(scene.path), expected);
      EXPECT_EQ(ReadBytes(scene.other_name), expected) << "the names split";
      EXPECT_TRUE(TemporaryFilesIn(scene.folder).empty());
      EXPECT_TRUE(scene.Journals().empty());
    }
  }
}

// The file was written again after the kill, by a program that knows
// nothing of the journal (or mended by hand): the journal's old bytes would
// undo that. It is left alone: a writing call fails, naming it, and a
// reading one reads the file as it is; neither writes.
TEST(JournalRecoveryTest, AFileChangedAfterTheKillKeepsItsBytesAndTheJournalStays) {
  Scene scene;
  const std::string& path = scene.path;
  scene.KilledSave(DiesIn::kFileWrite, kOldBytes, kNewBytes);
  const std::string mended = "[fltsim.0]\ntitle=Mended by hand\n";
  {
    // In place, as an editor that keeps the file's identity would.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, mended.data(), mended.size()), static_cast<ssize_t>(mended.size()));
    ::close(fd);
  }
  ASSERT_EQ(scene.Journals().size(), 1u);
  const std::string journal = scene.state + "/fltsim/" + scene.Journals()[0];
  const std::string kept = ReadBytes(journal);

  platform::FileLock writer;
  ASSERT_TRUE(writer.Acquire(path.c_str()).ok());
  Status refused = writer.Recover(platform::FileLock::Use::kWrite);
  EXPECT_EQ(refused.code(), Status::Code::kRefusedFile);
  EXPECT_NE(refused.message().find(journal), std::string::npos) << refused.message();
  writer.Release();

  platform::FileLock reader;
  std::string contents;
  EXPECT_TRUE(reader
                  .Acquire(scene.other_name.c_str(), platform::FileLock::Check::kNone,
                           platform::FileLock::Then::kRead)
                  .ok());
  EXPECT_TRUE(reader.Recover(platform::FileLock::Use::kRead).ok());
  EXPECT_TRUE(reader.Read(&contents).ok());
  EXPECT_EQ(contents, mended);
  EXPECT_NE(reader.warning().find(journal), std::string::npos) << reader.warning();
  reader.Release();

  EXPECT_EQ(ReadBytes(path), mended);
  EXPECT_EQ(ReadBytes(journal), kept);
}

}  // namespace
}  // namespace fltsim::testing
