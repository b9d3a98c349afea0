// Every step of a save fails in turn, for every writing export, on Windows:
// the file must keep its old bytes, no temporary file may stay behind, and
// the export must report the failure. The faults come through the save
// path's table of Win32 calls; everything above it is the real library.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "fltsim.h"
#include "platform/file_system.h"
#include "platform/windows_calls.h"
#include "support/fault_sweep.h"
#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

using platform::RealSaveCalls;
using platform::SaveCalls;
using platform::WindowsSaveCalls;

enum Step {
  kCreate,
  kWrite,
  kSetEnd,
  kFlush,
  kClose,
  kSetCreationTime,
  kSetSecurity,
  kSetAttributes,
  kRename,
  kMove,
  kDelete,
  kStepCount
};
const char* const kStepNames[] = {"CreateFile",       "WriteFile",       "SetEndOfFile",
                                  "FlushFileBuffers", "CloseHandle",     "SetFileTime",
                                  "SetFileSecurity",  "SetFileAttributes", "MoveFileEx (replace)",
                                  "MoveFileEx (new)", "DeleteFile"};

// The fault of one run: the n-th call of one step fails with `error`; with
// `short_first`, that write first stores half its bytes and the next one
// fails (unless `error` is ERROR_SUCCESS).
struct Fault {
  Step step = kStepCount;
  int occurrence = 0;
  DWORD error = 0;
  bool short_first = false;
};

Fault active;
std::array<int, kStepCount> calls{};
bool short_write_pending = false;

bool Strikes(Step step) { return ++calls[step] == active.occurrence && active.step == step; }

template <typename Result>
Result FailWith(Result failed) {
  ::SetLastError(active.error);
  return failed;
}

const WindowsSaveCalls kFaultyCalls = {
    [](const char* path, DWORD access, DWORD share, DWORD disposition) {
      return Strikes(kCreate) ? FailWith(INVALID_HANDLE_VALUE)
                              : RealSaveCalls().create_file(path, access, share, disposition);
    },
    [](HANDLE file, const void* bytes, DWORD count, DWORD* written) {
      if (short_write_pending) {
        short_write_pending = false;
        *written = 0;
        return FailWith(BOOL{FALSE});
      }
      if (!Strikes(kWrite)) return RealSaveCalls().write_file(file, bytes, count, written);
      if (!active.short_first || count < 2) {
        *written = 0;
        return FailWith(BOOL{FALSE});
      }
      short_write_pending = active.error != ERROR_SUCCESS;
      return RealSaveCalls().write_file(file, bytes, count / 2, written);
    },
    [](HANDLE file) {
      return Strikes(kSetEnd) ? FailWith(BOOL{FALSE}) : RealSaveCalls().set_end_of_file(file);
    },
    [](HANDLE file) {
      return Strikes(kFlush) ? FailWith(BOOL{FALSE}) : RealSaveCalls().flush_file_buffers(file);
    },
    [](HANDLE file) {
      // The handle is gone even when closing it reports an error.
      BOOL closed = RealSaveCalls().close_handle(file);
      return Strikes(kClose) ? FailWith(BOOL{FALSE}) : closed;
    },
    [](HANDLE file, const FILETIME* created) {
      return Strikes(kSetCreationTime) ? FailWith(BOOL{FALSE})
                                       : RealSaveCalls().set_creation_time(file, created);
    },
    [](const char* path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
      return Strikes(kSetSecurity) ? FailWith(BOOL{FALSE})
                                   : RealSaveCalls().set_file_security(path, what, descriptor);
    },
    [](const char* path, DWORD attributes) {
      return Strikes(kSetAttributes) ? FailWith(BOOL{FALSE})
                                     : RealSaveCalls().set_file_attributes(path, attributes);
    },
    [](const char* from, const char* to) {
      return Strikes(kRename) ? FailWith(BOOL{FALSE}) : RealSaveCalls().rename_over(from, to);
    },
    [](const char* from, const char* to) {
      return Strikes(kMove) ? FailWith(BOOL{FALSE}) : RealSaveCalls().move_file(from, to);
    },
    [](const char* path) {
      return Strikes(kDelete) ? FailWith(BOOL{FALSE}) : RealSaveCalls().delete_file(path);
    },
};

// The writing exports and the file they change: support/direct_calls.h.

// How the file is set up, which decides the save's path: a temporary file
// put in its place, or an in-place write; read-only files are made writable
// first.
enum class Layout { kPlain, kReadOnly, kHardLinked };
const char* const kLayoutNames[] = {"plain", "read-only", "hard-linked"};

using Outcome = FaultOutcome<kStepCount>;

// The faults a save works around rather than fails on.
bool SaveStillSucceeds(const Fault& fault, Layout layout) {
  switch (fault.step) {
    case kCreate:
      // The second open is the temporary file's or the journal's: a
      // directory this process may not write leaves the file itself to be
      // written in place, without a journal.
      return fault.occurrence == 2 && fault.error == ERROR_ACCESS_DENIED;
    case kClose:
      // In place, the close comes after a flush that reported the bytes safe.
      return layout == Layout::kHardLinked && fault.occurrence == 2;
    case kSetSecurity:
      // A new file that cannot take the old one's access rules: in place.
      return true;
    case kRename:
      // The target in use for a moment: the rename is tried again.
      return fault.error == ERROR_ACCESS_DENIED;
    default:
      return false;
  }
}

class WindowsFaultInjectionTest : public ::testing::Test {
 protected:
  // Sets the file up afresh and runs `call` with `fault` active, as the
  // first call of a newly loaded DLL.
  Outcome Run(const WritingCall& call, Layout layout, const Fault& fault) {
    std::string path = dir.File("aircraft.cfg");
    std::string other = dir.File("other.cfg");
    std::string link = dir.File("second-name.cfg");
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path.c_str());
    ::DeleteFileA(link.c_str());
    WriteBytes(path, kWritingCallsFile);
    WriteBytes(other,
               CorpusBytes("09-lf-3-variations-spaced-quoted-reversed-order-mixed-case-keys.cfg"));
    if (layout == Layout::kReadOnly) {
      EXPECT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    if (layout == Layout::kHardLinked) {
      EXPECT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
    }

    ForgetEntries();
    active = fault;
    calls = {};
    short_write_pending = false;
    SaveCalls() = kFaultyCalls;
    Outcome outcome;
    outcome.result = call.run(path, other);
    SaveCalls() = RealSaveCalls();
    outcome.calls = calls;

    outcome.bytes = ReadBytes(path);
    // A failed removal may leave a side file: the next call clears it, and
    // the file keeps the bytes the faulty call left.
    {
      platform::FileLock next_call;
      EXPECT_TRUE(next_call.Acquire(path.c_str()).ok());
    }
    EXPECT_EQ(ReadBytes(path), outcome.bytes) << "the next call changed the file";
    std::set<std::string> expected = {"aircraft.cfg", "other.cfg"};
    if (layout == Layout::kHardLinked) expected.insert("second-name.cfg");
    EXPECT_EQ(StrayFilesIn(dir.path().string(), expected), std::vector<std::string>{});
    if (layout == Layout::kHardLinked) {
      EXPECT_EQ(ReadBytes(link), outcome.bytes) << "the names split";
    }
    return outcome;
  }

  TempDir dir;
};

TEST_F(WindowsFaultInjectionTest, EveryFailedStepLeavesTheFileAsItWas) {
  int injected = 0;
  for (const WritingCall& call : kWritingCalls) {
    for (Layout layout : {Layout::kPlain, Layout::kReadOnly, Layout::kHardLinked}) {
      SCOPED_TRACE(std::string(call.name) + ", " + kLayoutNames[static_cast<int>(layout)]);
      Outcome clean = Run(call, layout, Fault{});
      ASSERT_EQ(clean.result, 1) << "the call must succeed without faults";
      ASSERT_NE(clean.bytes, kWritingCallsFile) << "the call must change the file";
      // Which way the save went: a rename beside the file, or in place.
      EXPECT_EQ(clean.calls[kRename] == 1, layout != Layout::kHardLinked);

      injected += SweepFaults<Fault>(
          clean, kWritingCallsFile, kStepNames, kWrite, {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_WRITE_FAULT}, DWORD{ERROR_ACCESS_DENIED}},
          [&](const Fault& fault) { return Run(call, layout, fault); },
          [&](const Fault& fault) { return SaveStillSucceeds(fault, layout); });
    }
  }
  std::printf("fault injection: %d injected faults\n", injected);
}

// A write that stores only part of its bytes is no error: the rest follows.
TEST_F(WindowsFaultInjectionTest, ShortWritesAreCompleted) {
  for (const WritingCall& call : kWritingCalls) {
    Outcome clean = Run(call, Layout::kPlain, Fault{});
    // No error after the short write: the next one is real.
    Outcome partial = Run(call, Layout::kPlain, Fault{kWrite, 1, ERROR_SUCCESS, true});
    EXPECT_EQ(partial.result, 1) << call.name;
    EXPECT_EQ(partial.bytes, clean.bytes) << call.name;
  }
}

}  // namespace
}  // namespace fltsim::testing
