// Every system call of every writing export fails in turn: the file must
// keep its old bytes, no side file may stay behind, and the export must
// report the failure, unless it worked around the fault and wrote the new
// bytes. The faults come through the platform layer's table of system calls;
// everything above it is the real library.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fltsim.h"
#include "platform/posix_calls.h"
#include "reliability/reliability_support.h"
#include "support/fault_sweep.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

using platform::Calls;
using platform::PosixCalls;
using platform::RealCalls;

// The steps a call goes through, as the table's calls tell them apart: an
// open by its flags, a close and an fsync by what they close or flush.
enum Step {
  kCreate,
  kCreateRecord,
  kCreateJournal,
  kOpenInPlace,
  kOpenDirectory,
  kOpenForReading,
  kMakeDirectory,
  kRead,
  kWrite,
  kSeek,
  kFileStatus,
  kPathStatus,
  kLinkStatus,
  kResolve,
  kLock,
  kRecordLock,
  kDuplicate,
  kListAttributes,
  kGetAttribute,
  kSetAttribute,
  kChangeMode,
  kPermissions,
  kOwner,
  kReserve,
  kTruncate,
  kFlush,
  kFlushDirectory,
  kCloseWritten,
  kClose,
  kRename,
  kUnlink,
  kUnlinkRecord,
  kStepCount
};
const char* const kStepNames[] = {
    "create side file", "create temporary file's record", "create journal", "open in place", "open directory", "open for reading",
    "mkdir",            "read",          "write",          "lseek",
    "fstat",            "stat",          "lstat",          "realpath",
    "flock",            "fcntl(F_GETLK)", "dup",           "flistxattr",
    "fgetxattr",        "fsetxattr",     "chmod",          "fchmod",
    "fchown",           "reserve space", "ftruncate",      "fsync",
    "fsync directory",  "close after writing", "close",    "rename",
    "unlink", "unlink temporary file's record"};
static_assert(std::size(kStepNames) == kStepCount);

// The fault of one run: the n-th call of one step fails with `error`; with
// `short_first`, that write first stores half its bytes and the next one fails.
struct Fault {
  Step step = kStepCount;
  int occurrence = 0;
  int error = 0;
  bool short_first = false;
};

Fault active;
std::array<int, kStepCount> calls{};
bool short_write_pending = false;
std::set<int> written;  // descriptors written since they were opened

bool Strikes(Step step) { return ++calls[step] == active.occurrence && active.step == step; }

int FailWith(int error) {
  errno = error;
  return -1;
}

// Forwards to the real call unless `step` strikes; `failed` is the call's
// failure result, its error in errno.
template <typename Result, typename Real>
Result Faulty(Step step, Result failed, const Real& real) {
  if (!Strikes(step)) return real();
  errno = active.error;
  return failed;
}

Step OpenStep(const char* path, int flags) {
  if ((flags & O_CREAT) != 0) {
    std::string_view name = path;
    name.remove_prefix(name.find_last_of('/') + 1);
    if (name.starts_with("temporary-")) return kCreateRecord;
    if (name.starts_with("journal-")) return kCreateJournal;
    return kCreate;
  }
  if ((flags & O_DIRECTORY) != 0) return kOpenDirectory;
  return (flags & O_ACCMODE) == O_RDONLY ? kOpenForReading : kOpenInPlace;
}

bool IsDirectory(int fd) {
  struct stat status {};
  return RealCalls().fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

ssize_t FaultyWritev(int fd, const iovec* pieces, int count) {
  written.insert(fd);
  if (short_write_pending) {
    short_write_pending = false;
    return FailWith(active.error);
  }
  if (!Strikes(kWrite)) return RealCalls().writev(fd, pieces, count);
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].iov_len;
  if (!active.short_first || total < 2) return FailWith(active.error);
  // Half the bytes get written, then the next write fails.
  short_write_pending = true;
  std::vector<iovec> half;
  size_t kept = 0;
  for (int i = 0; i < count && kept < total / 2; ++i) {
    size_t size = std::min(pieces[i].iov_len, total / 2 - kept);
    half.push_back({pieces[i].iov_base, size});
    kept += size;
  }
  return RealCalls().writev(fd, half.data(), static_cast<int>(half.size()));
}

const PosixCalls kFaultyCalls = {
    .open = [](const char* path, int flags, mode_t mode) {
      return Faulty(OpenStep(path, flags), -1, [&] { return RealCalls().open(path, flags, mode); });
    },
    .close = [](int fd) {
      Step step = written.erase(fd) > 0 ? kCloseWritten : kClose;
      // Linux closes the descriptor even when close reports an error.
      int result = RealCalls().close(fd);
      return Strikes(step) ? FailWith(active.error) : result;
    },
    .read = [](int fd, void* buffer, size_t size) {
      return Faulty(kRead, ssize_t{-1}, [&] { return RealCalls().read(fd, buffer, size); });
    },
    .writev = FaultyWritev,
    .lseek = [](int fd, off_t offset, int whence) {
      return Faulty(kSeek, off_t{-1}, [&] { return RealCalls().lseek(fd, offset, whence); });
    },
    .fstat = [](int fd, struct stat* status) {
      return Faulty(kFileStatus, -1, [&] { return RealCalls().fstat(fd, status); });
    },
    .stat = [](const char* path, struct stat* status) {
      return Faulty(kPathStatus, -1, [&] { return RealCalls().stat(path, status); });
    },
    .lstat = [](const char* path, struct stat* status) {
      return Faulty(kLinkStatus, -1, [&] { return RealCalls().lstat(path, status); });
    },
    .realpath = [](const char* path, char* resolved) {
      return Faulty(kResolve, static_cast<char*>(nullptr),
                    [&] { return RealCalls().realpath(path, resolved); });
    },
    .flock = [](int fd, int operation) {
      return Faulty(kLock, -1, [&] { return RealCalls().flock(fd, operation); });
    },
    .get_record_lock = [](int fd, struct flock* probe) {
      return Faulty(kRecordLock, -1, [&] { return RealCalls().get_record_lock(fd, probe); });
    },
    .dup = [](int fd) { return Faulty(kDuplicate, -1, [&] { return RealCalls().dup(fd); }); },
    .chmod = [](const char* path, mode_t mode) {
      return Faulty(kChangeMode, -1, [&] { return RealCalls().chmod(path, mode); });
    },
    .fchmod = [](int fd, mode_t mode) {
      return Faulty(kPermissions, -1, [&] { return RealCalls().fchmod(fd, mode); });
    },
    .fchown = [](int fd, uid_t owner, gid_t group) {
      return Faulty(kOwner, -1, [&] { return RealCalls().fchown(fd, owner, group); });
    },
    .fallocate = [](int fd, off_t length) {
      // posix_fallocate returns its error rather than setting errno.
      return Strikes(kReserve) ? active.error : RealCalls().fallocate(fd, length);
    },
    .ftruncate = [](int fd, off_t length) {
      return Faulty(kTruncate, -1, [&] { return RealCalls().ftruncate(fd, length); });
    },
    .fsync = [](int fd) {
      return Faulty(IsDirectory(fd) ? kFlushDirectory : kFlush, -1,
                    [&] { return RealCalls().fsync(fd); });
    },
    .rename = [](const char* from, const char* to) {
      return Faulty(kRename, -1, [&] { return RealCalls().rename(from, to); });
    },
    .unlink = [](const char* path) {
      Step step = OpenStep(path, O_CREAT) == kCreateRecord ? kUnlinkRecord : kUnlink;
      return Faulty(step, -1, [&] { return RealCalls().unlink(path); });
    },
    // Only a backup links a file; no export does.
    .link = [](const char* from, const char* to) { return RealCalls().link(from, to); },
    .mkdir = [](const char* path, mode_t mode) {
      return Faulty(kMakeDirectory, -1, [&] { return RealCalls().mkdir(path, mode); });
    },
    .flistxattr = [](int fd, char* names, size_t size) {
      return Faulty(kListAttributes, ssize_t{-1},
                    [&] { return RealCalls().flistxattr(fd, names, size); });
    },
    .fgetxattr = [](int fd, const char* name, void* value, size_t size) {
      return Faulty(kGetAttribute, ssize_t{-1},
                    [&] { return RealCalls().fgetxattr(fd, name, value, size); });
    },
    .fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
      return Faulty(kSetAttribute, -1,
                    [&] { return RealCalls().fsetxattr(fd, name, value, size, flags); });
    },
};

// The writing exports and the file they change: support/direct_calls.h.

// How the file is set up, which decides the save's path: a temporary file
// renamed over it, or an in-place write with a journal beside it or, in a
// directory the caller cannot write, in the caller's state directory.
enum class Layout { kPlain, kOtherOwner, kHardLinked, kReadOnlyDirectory };
const char* const kLayoutNames[] = {"plain", "owned by another user", "hard-linked",
                                    "in a read-only directory"};

// The ordinary user that the read-only directory's callers run as (root
// writes any directory).
constexpr uid_t kOrdinaryUser = 65534;

using Outcome = FaultOutcome<kStepCount>;

// What each fault must lead to.
Expect ExpectedOf(const Fault& fault, Layout layout) {
  bool in_place = layout == Layout::kHardLinked || layout == Layout::kReadOnlyDirectory;
  auto succeeds_if = [](bool works_around) {
    return works_around ? Expect::kSucceeds : Expect::kFails;
  };
  switch (fault.step) {
    case kOwner:
    case kListAttributes:
    case kGetAttribute:
    case kSetAttribute:
      // A new file that cannot be what the old one was (its owner, its
      // extended attributes) is not used: the save writes in place instead.
      return Expect::kSucceeds;
    case kCreate:
      // The temporary file: where it may not be made, the file itself may
      // still be written, in place.
      return succeeds_if(fault.error == EPERM);
    case kCreateRecord:
    case kUnlinkRecord:
      // Best effort: only a later kill would need it.
      return Expect::kSucceeds;
    case kCreateJournal:
      return Expect::kFails;
    case kCloseWritten:
      // In place, each close comes after a flush that reported the bytes safe.
      return succeeds_if(in_place);
    case kClose:
      // Nothing was written through the descriptor: nothing can be lost.
      return Expect::kSucceeds;
    case kOpenDirectory:
    case kFlushDirectory:
      // Only the journal's new entry must be flushed before the file is
      // touched; the flush after the commit changes nothing.
      return succeeds_if(!(in_place && fault.occurrence == 1));
    case kRead:
    case kSeek:
      // Every read is of bytes the call needs: the file's, or the old ones
      // that an in-place write journals.
      return Expect::kFails;
    case kOpenForReading:
    case kFileStatus:
    case kPathStatus:
    case kLinkStatus:
    case kResolve:
    case kLock:
    case kRecordLock:
    case kDuplicate:
    case kChangeMode:
      // The open check fails the call; the lock, the clearing of a stale
      // side file and the naming of the file fall back on the read.
      return Expect::kEither;
    default:
      return Expect::kFails;
  }
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  // Sets the file up afresh and runs `call` in a child with `fault` active.
  Outcome Run(const WritingCall& call, Layout layout, const Fault& fault) {
    std::string folder =
        layout == Layout::kReadOnlyDirectory ? dir.File("readonly") : dir.path().string();
    std::string path = folder + "/aircraft.cfg";
    std::string other = dir.File("other.cfg");
    std::string link = dir.File("second-name.cfg");
    std::remove(path.c_str());
    std::remove(link.c_str());
    ::chmod(folder.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    // Fresh, and owned by whoever the call runs as. Its fltsim directory is
    // there already, as after the first save (making it is tested apart).
    std::filesystem::remove_all(state);
    ::mkdir(state.c_str(), 0700);
    ::mkdir((state + "/fltsim").c_str(), 0700);
    WriteBytes(path, kWritingCallsFile);
    WriteBytes(other,
               CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg"));
    // An attribute that every save must keep, where the file system has them.
    (void)::setxattr(path.c_str(), "user.fltsim-test", "kept", 4, 0);
    bool as_ordinary_user = layout == Layout::kReadOnlyDirectory && ::geteuid() == 0;
    if (layout == Layout::kOtherOwner) {
      EXPECT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    }
    if (layout == Layout::kHardLinked) {
      EXPECT_EQ(::link(path.c_str(), link.c_str()), 0);
    }
    if (layout == Layout::kReadOnlyDirectory) {
      if (as_ordinary_user) {
        EXPECT_EQ(::chown(path.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        EXPECT_EQ(::chown(state.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        EXPECT_EQ(::chown((state + "/fltsim").c_str(), kOrdinaryUser, kOrdinaryUser), 0);
      }
      EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
    }

    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    Outcome outcome;
    outcome.result = RunInChild([&] {
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      if (as_ordinary_user &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 ||
           ::setuid(kOrdinaryUser) != 0)) {
        return 254;
      }
      active = fault;
      calls = {};
      Calls() = kFaultyCalls;
      int result = call.run(path, other);
      Calls() = RealCalls();
      (void)!::write(pipe_ends[1], calls.data(), sizeof calls);
      return result;
    });
    EXPECT_EQ(::read(pipe_ends[0], outcome.calls.data(), sizeof outcome.calls),
              static_cast<ssize_t>(sizeof outcome.calls));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    outcome.bytes = ReadBytes(path);
    EXPECT_TRUE(TemporaryFilesIn(folder).empty()) << call.name;
    EXPECT_TRUE(TemporaryFilesIn(state + "/fltsim").empty()) << call.name;
    char value[8] = {};
    if (::getxattr(path.c_str(), "user.fltsim-test", value, sizeof value) >= 0) {
      EXPECT_STREQ(value, "kept") << call.name;
    } else {
      EXPECT_EQ(errno, ENOTSUP) << "the attribute was dropped: " << call.name;
    }
    if (layout == Layout::kHardLinked) {
      EXPECT_EQ(ReadBytes(link), outcome.bytes) << "the names split";
    }
    return outcome;
  }

  TempDir dir;
  std::string state = dir.File("state");
};

// One sweep per layout, so that they run side by side.
class EveryLayoutTest : public FaultInjectionTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(EveryLayoutTest, EveryFailedStepLeavesTheFileAsItWas) {
  Layout layout = GetParam();
  // Giving a file to another owner needs root.
  if (layout == Layout::kOtherOwner && ::geteuid() != 0) GTEST_SKIP() << "needs root";
  int injected = 0;
  for (const WritingCall& call : kWritingCalls) {
    SCOPED_TRACE(call.name);
    Outcome clean = Run(call, layout, Fault{});
    ASSERT_EQ(clean.result, 1) << "the call must succeed without faults";
    ASSERT_NE(clean.bytes, kWritingCallsFile) << "the call must change the file";

    injected += SweepFaults<Fault>(
        clean, kWritingCallsFile, kStepNames, kWrite, {ENOSPC, EIO, EPERM},
        [&](const Fault& fault) { return Run(call, layout, fault); },
        [&](const Fault& fault) { return ExpectedOf(fault, layout); });
  }
  std::printf("fault injection, %s file: %d injected faults\n",
              kLayoutNames[static_cast<int>(layout)], injected);
}

std::string LayoutTestName(const ::testing::TestParamInfo<Layout>& layout) {
  const char* const names[] = {"Plain", "OtherOwner", "HardLinked", "ReadOnlyDirectory"};
  return names[static_cast<int>(layout.param)];
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayoutTest,
                         ::testing::Values(Layout::kPlain, Layout::kOtherOwner,
                                           Layout::kHardLinked, Layout::kReadOnlyDirectory),
                         LayoutTestName);

// A write that stores only part of its bytes is no error: the rest follows.
TEST_F(FaultInjectionTest, ShortWritesAreCompleted) {
  for (const WritingCall& call : kWritingCalls) {
    Outcome clean = Run(call, Layout::kPlain, Fault{});
    // The write after the short one "fails" with EINTR, which is retried.
    Outcome partial = Run(call, Layout::kPlain, Fault{kWrite, 1, EINTR, true});
    EXPECT_EQ(partial.result, 1) << call.name;
    EXPECT_EQ(partial.bytes, clean.bytes) << call.name;
  }
}

}  // namespace
}  // namespace fltsim::testing
