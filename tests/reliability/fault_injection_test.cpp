// Every step of a save fails in turn, for every writing export: the file
// must keep its old bytes, no temporary file may stay behind, and the export
// must report the failure. The faults come through the save path's table of
// system calls; everything above it is the real library.
#include <gtest/gtest.h>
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
#include <string>
#include <vector>

#include "fltsim.h"
#include "platform/posix_calls.h"
#include "reliability/reliability_support.h"
#include "support/fault_sweep.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

using platform::PosixSaveCalls;
using platform::RealSaveCalls;
using platform::SaveCalls;

enum Step {
  kCreate,
  kOpenInPlace,
  kOpenDirectory,
  kMakeDirectory,
  kWrite,
  kListAttributes,
  kGetAttribute,
  kSetAttribute,
  kPermissions,
  kOwner,
  kReserve,
  kTruncate,
  kFlush,
  kClose,
  kRename,
  kUnlink,
  kStepCount
};
const char* const kStepNames[] = {
    "create side file", "open in place", "open directory", "mkdir",     "write",
    "flistxattr",       "fgetxattr",     "fsetxattr",      "fchmod",    "fchown",
    "reserve space",    "ftruncate",     "fsync",          "close",     "rename",
    "unlink"};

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

bool Strikes(Step step) { return ++calls[step] == active.occurrence && active.step == step; }

int FailWith(int error) {
  errno = error;
  return -1;
}

const PosixSaveCalls kFaultyCalls = {
    [](const char* path, mode_t mode) {
      return Strikes(kCreate) ? FailWith(active.error)
                              : RealSaveCalls().create_exclusive(path, mode);
    },
    [](const char* path) {
      return Strikes(kOpenInPlace) ? FailWith(active.error)
                                   : RealSaveCalls().open_for_writing(path);
    },
    [](const char* path) {
      return Strikes(kOpenDirectory) ? FailWith(active.error)
                                     : RealSaveCalls().open_directory(path);
    },
    [](const char* path, mode_t mode) {
      return Strikes(kMakeDirectory) ? FailWith(active.error)
                                     : RealSaveCalls().make_directory(path, mode);
    },
    [](int fd, const iovec* pieces, int count) -> ssize_t {
      if (short_write_pending) {
        short_write_pending = false;
        return FailWith(active.error);
      }
      if (!Strikes(kWrite)) return RealSaveCalls().writev(fd, pieces, count);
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
      return RealSaveCalls().writev(fd, half.data(), static_cast<int>(half.size()));
    },
    [](int fd, char* names, size_t size) -> ssize_t {
      return Strikes(kListAttributes) ? FailWith(active.error)
                                      : RealSaveCalls().flistxattr(fd, names, size);
    },
    [](int fd, const char* name, void* value, size_t size) -> ssize_t {
      return Strikes(kGetAttribute) ? FailWith(active.error)
                                    : RealSaveCalls().fgetxattr(fd, name, value, size);
    },
    [](int fd, const char* name, const void* value, size_t size, int flags) {
      return Strikes(kSetAttribute) ? FailWith(active.error)
                                    : RealSaveCalls().fsetxattr(fd, name, value, size, flags);
    },
    [](int fd, mode_t mode) {
      return Strikes(kPermissions) ? FailWith(active.error) : RealSaveCalls().fchmod(fd, mode);
    },
    [](int fd, uid_t owner, gid_t group) {
      return Strikes(kOwner) ? FailWith(active.error) : RealSaveCalls().fchown(fd, owner, group);
    },
    [](int fd, off_t length) {
      return Strikes(kReserve) ? active.error : RealSaveCalls().fallocate(fd, length);
    },
    [](int fd, off_t length) {
      return Strikes(kTruncate) ? FailWith(active.error) : RealSaveCalls().ftruncate(fd, length);
    },
    [](int fd) { return Strikes(kFlush) ? FailWith(active.error) : RealSaveCalls().fsync(fd); },
    [](int fd) {
      // Linux closes the descriptor even when close reports an error.
      int result = RealSaveCalls().close(fd);
      return Strikes(kClose) ? FailWith(active.error) : result;
    },
    [](const char* from, const char* to) {
      return Strikes(kRename) ? FailWith(active.error) : RealSaveCalls().rename(from, to);
    },
    [](const char* path) {
      return Strikes(kUnlink) ? FailWith(active.error) : RealSaveCalls().unlink(path);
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

// The faults a save works around rather than fails on.
bool SaveStillSucceeds(const Fault& fault, Layout layout) {
  bool in_place = layout == Layout::kHardLinked || layout == Layout::kReadOnlyDirectory;
  switch (fault.step) {
    case kOwner:
    case kListAttributes:
    case kGetAttribute:
    case kSetAttribute:
      // A new file that cannot be what the old one was (its owner, its
      // extended attributes) is not used: the save writes in place instead.
      return true;
    case kCreate:
      // A directory this process may not write: the file itself may be, and
      // its journal goes to the state directory. That one's creation (the
      // third, after the temporary file and the journal beside the file)
      // has nowhere else to go.
      return fault.error == EPERM &&
             !(layout == Layout::kReadOnlyDirectory && fault.occurrence == 3);
    case kClose:
      // In place, each close comes after a flush that reported the bytes safe.
      return in_place;
    default:
      return false;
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
    // Fresh, and owned by whoever the call runs as.
    std::filesystem::remove_all(state);
    ::mkdir(state.c_str(), 0700);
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
      SaveCalls() = kFaultyCalls;
      int result = call.run(path, other);
      SaveCalls() = RealSaveCalls();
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
        [&](const Fault& fault) { return SaveStillSucceeds(fault, layout); });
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
