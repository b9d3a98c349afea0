// Every step of a save fails in turn, for every writing export: the file
// must keep its old bytes, no temporary file may stay behind, and the export
// must report the failure. The faults come through the save path's table of
// system calls; everything above it is the real library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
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
  kCreateTemp,
  kOpenInPlace,
  kPermissions,
  kOwner,
  kReserve,
  kWrite,
  kTruncate,
  kFlush,
  kClose,
  kRename,
  kStepCount
};
const char* const kStepNames[] = {
    "create temporary", "open in place", "fchmod", "fchown", "reserve space", "write",
    "ftruncate",        "fsync",         "close",  "rename"};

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
    [](char* name, int flags) {
      return Strikes(kCreateTemp) ? FailWith(active.error) : RealSaveCalls().mkostemp(name, flags);
    },
    [](const char* path) {
      return Strikes(kOpenInPlace) ? FailWith(active.error)
                                   : RealSaveCalls().open_for_writing(path);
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
};

// The writing exports and the file they change: support/direct_calls.h.

// How the file is set up, which decides the save's path: a temporary file
// renamed over it, or an in-place write.
enum class Layout { kPlain, kOtherOwner, kHardLinked };
const char* const kLayoutNames[] = {"plain", "owned by another user", "hard-linked"};

using Outcome = FaultOutcome<kStepCount>;

// The faults a save works around rather than fails on.
bool SaveStillSucceeds(const Fault& fault, Layout layout) {
  switch (fault.step) {
    case kOwner:
      // A new file that cannot belong to the old owner is not used: the save
      // writes in place instead.
      return true;
    case kCreateTemp:
      // A directory this process may not write: the file itself may be.
      return fault.error == EPERM || fault.error == EACCES;
    case kClose:
      // In place, close comes after a flush that reported the bytes safe.
      return layout == Layout::kHardLinked;
    default:
      return false;
  }
}

class FaultInjectionTest : public ::testing::Test {
 protected:
  // Sets the file up afresh and runs `call` in a child with `fault` active.
  Outcome Run(const WritingCall& call, Layout layout, const Fault& fault) {
    std::string path = dir.File("aircraft.cfg");
    std::string other = dir.File("other.cfg");
    std::string link = dir.File("second-name.cfg");
    std::remove(path.c_str());
    std::remove(link.c_str());
    WriteBytes(path, kWritingCallsFile);
    WriteBytes(other,
               CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg"));
    if (layout == Layout::kOtherOwner) {
      EXPECT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    }
    if (layout == Layout::kHardLinked) {
      EXPECT_EQ(::link(path.c_str(), link.c_str()), 0);
    }

    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    Outcome outcome;
    outcome.result = RunInChild([&] {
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
    EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty()) << call.name;
    if (layout == Layout::kHardLinked) {
      EXPECT_EQ(ReadBytes(link), outcome.bytes) << "the names split";
    }
    return outcome;
  }

  TempDir dir;
};

TEST_F(FaultInjectionTest, EveryFailedStepLeavesTheFileAsItWas) {
  int injected = 0;
  for (const WritingCall& call : kWritingCalls) {
    for (Layout layout : {Layout::kPlain, Layout::kOtherOwner, Layout::kHardLinked}) {
      // Giving a file to another owner needs root.
      if (layout == Layout::kOtherOwner && ::geteuid() != 0) continue;
      SCOPED_TRACE(std::string(call.name) + ", " + kLayoutNames[static_cast<int>(layout)]);
      Outcome clean = Run(call, layout, Fault{});
      ASSERT_EQ(clean.result, 1) << "the call must succeed without faults";
      ASSERT_NE(clean.bytes, kWritingCallsFile) << "the call must change the file";

      injected += SweepFaults<Fault>(
          clean, kWritingCallsFile, kStepNames, kWrite, {ENOSPC, EIO, EPERM},
          [&](const Fault& fault) { return Run(call, layout, fault); },
          [&](const Fault& fault) { return SaveStillSucceeds(fault, layout); });
    }
  }
  std::printf("fault injection: %d injected faults\n", injected);
}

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
