// Every Win32 call of every writing export fails in turn, on Windows: the
// file must keep its old bytes, no side file may stay behind, and the export
// must report the failure, unless it worked around the fault and wrote the
// new bytes. The faults come through the platform layer's table of Win32
// calls; everything above it is the real library.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <functional>
#include <iterator>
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

using platform::Calls;
using platform::RealCalls;
using platform::WindowsCalls;

// The steps a call goes through, as the table's calls tell them apart: an
// open by what it opens for, a close by whether the handle was written.
enum Step {
  kCreate,
  kOpenForWriting,
  kOpenForReading,
  kOpenAttributes,
  kRead,
  kWrite,
  kSeek,
  kSetEnd,
  kFlush,
  kCloseWritten,
  kClose,
  kFileType,
  kFileSize,
  kFileIndex,
  kLinkCount,
  kVolumeSerial,
  kGetTime,
  kSetTime,
  kGetAttributes,
  kSetAttributes,
  kGetSecurity,
  kSetSecurity,
  kFullPath,
  kRename,
  kMove,
  kDelete,
  kCreateMutex,
  kOpenMutex,
  kWait,
  kReleaseMutex,
  kStepCount
};
const char* const kStepNames[] = {
    "CreateFile (new)",      "CreateFile (write)",    "CreateFile (read)",
    "CreateFile (attributes)", "ReadFile",            "WriteFile",
    "SetFilePointerEx",      "SetEndOfFile",          "FlushFileBuffers",
    "CloseHandle (written)", "CloseHandle",           "GetFileType",
    "GetFileSizeEx",         "NtQueryInformationFile (index)", "GetFileInformationByHandleEx (links)",
    "NtQueryVolumeInformationFile (serial)",
    "GetFileTime",
    "SetFileTime",           "GetFileAttributes",     "SetFileAttributes",
    "GetFileSecurity",       "SetFileSecurity",       "GetFullPathName",
    "MoveFileEx (replace)",  "MoveFileEx (new)",      "DeleteFile",
    "CreateMutex",           "OpenMutex",             "WaitForSingleObject",
    "ReleaseMutex"};
static_assert(std::size(kStepNames) == kStepCount);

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
std::set<HANDLE> written;  // handles written since they were opened

bool Strikes(Step step) { return ++calls[step] == active.occurrence && active.step == step; }

template <typename Result>
Result FailWith(Result failed) {
  ::SetLastError(active.error);
  return failed;
}

// Forwards to the real call unless `step` strikes; `failed` is the call's
// failure result, its error the thread's last error.
template <typename Result, typename Real>
Result Faulty(Step step, Result failed, const Real& real) {
  return Strikes(step) ? FailWith(failed) : real();
}

Step OpenStep(DWORD access, DWORD disposition) {
  if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS) return kCreate;
  if ((access & GENERIC_WRITE) != 0) return kOpenForWriting;
  return (access & GENERIC_READ) != 0 ? kOpenForReading : kOpenAttributes;
}

BOOL FaultyWriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* done) {
  written.insert(file);
  if (short_write_pending) {
    short_write_pending = false;
    *done = 0;
    return FailWith(BOOL{FALSE});
  }
  if (!Strikes(kWrite)) return RealCalls().write_file(file, bytes, count, done);
  if (!active.short_first || count < 2) {
    *done = 0;
    return FailWith(BOOL{FALSE});
  }
  short_write_pending = active.error != ERROR_SUCCESS;
  return RealCalls().write_file(file, bytes, count / 2, done);
}

const WindowsCalls kFaultyCalls = {
    .create_file = [](const char* path, DWORD access, DWORD share, DWORD disposition) {
      return Faulty(OpenStep(access, disposition), INVALID_HANDLE_VALUE,
                    [&] { return RealCalls().create_file(path, access, share, disposition); });
    },
    .read_file = [](HANDLE file, void* bytes, DWORD count, DWORD* done) {
      return Faulty(kRead, BOOL{FALSE}, [&] { return RealCalls().read_file(file, bytes, count, done); });
    },
    .write_file = FaultyWriteFile,
    .set_file_pointer = [](HANDLE file, LONGLONG distance, DWORD method) {
      return Faulty(kSeek, BOOL{FALSE},
                    [&] { return RealCalls().set_file_pointer(file, distance, method); });
    },
    .set_end_of_file = [](HANDLE file) {
      return Faulty(kSetEnd, BOOL{FALSE}, [&] { return RealCalls().set_end_of_file(file); });
    },
    .flush_file_buffers = [](HANDLE file) {
      return Faulty(kFlush, BOOL{FALSE}, [&] { return RealCalls().flush_file_buffers(file); });
    },
    .close_handle = [](HANDLE handle) {
      Step step = written.erase(handle) > 0 ? kCloseWritten : kClose;
      // The handle is gone even when closing it reports an error.
      BOOL closed = RealCalls().close_handle(handle);
      return Strikes(step) ? FailWith(BOOL{FALSE}) : closed;
    },
    .get_file_type = [](HANDLE file) {
      return Faulty(kFileType, DWORD{FILE_TYPE_UNKNOWN}, [&] { return RealCalls().get_file_type(file); });
    },
    .get_file_size = [](HANDLE file, LARGE_INTEGER* size) {
      return Faulty(kFileSize, BOOL{FALSE}, [&] { return RealCalls().get_file_size(file, size); });
    },
    .get_file_index = [](HANDLE file, ULONGLONG* index) {
      return Faulty(kFileIndex, BOOL{FALSE}, [&] { return RealCalls().get_file_index(file, index); });
    },
    .get_link_count = [](HANDLE file, DWORD* links) {
      return Faulty(kLinkCount, BOOL{FALSE}, [&] { return RealCalls().get_link_count(file, links); });
    },
    .get_volume_serial = [](HANDLE file, ULONGLONG* serial) {
      return Faulty(kVolumeSerial, BOOL{FALSE},
                    [&] { return RealCalls().get_volume_serial(file, serial); });
    },
    .get_file_time = [](HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written_at) {
      return Faulty(kGetTime, BOOL{FALSE},
                    [&] { return RealCalls().get_file_time(file, created, accessed, written_at); });
    },
    .set_file_time = [](HANDLE file, const FILETIME* created, const FILETIME* accessed,
                        const FILETIME* written_at) {
      return Faulty(kSetTime, BOOL{FALSE},
                    [&] { return RealCalls().set_file_time(file, created, accessed, written_at); });
    },
    .get_file_attributes = [](const char* path) {
      return Faulty(kGetAttributes, DWORD{INVALID_FILE_ATTRIBUTES},
                    [&] { return RealCalls().get_file_attributes(path); });
    },
    .set_file_attributes = [](const char* path, DWORD attributes) {
      return Faulty(kSetAttributes, BOOL{FALSE},
                    [&] { return RealCalls().set_file_attributes(path, attributes); });
    },
    .get_security = [](HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor,
                       DWORD size, DWORD* needed) {
      return Faulty(kGetSecurity, BOOL{FALSE}, [&] {
        return RealCalls().get_security(file, what, descriptor, size, needed);
      });
    },
    .set_security = [](HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
      return Faulty(kSetSecurity, BOOL{FALSE},
                    [&] { return RealCalls().set_security(file, what, descriptor); });
    },
    .get_full_path_name = [](const char* path, DWORD size, char* full_path) {
      return Faulty(kFullPath, DWORD{0},
                    [&] { return RealCalls().get_full_path_name(path, size, full_path); });
    },
    .rename_over = [](const char* from, const char* to) {
      return Faulty(kRename, BOOL{FALSE}, [&] { return RealCalls().rename_over(from, to); });
    },
    .move_file = [](const char* from, const char* to) {
      return Faulty(kMove, BOOL{FALSE}, [&] { return RealCalls().move_file(from, to); });
    },
    .delete_file = [](const char* path) {
      return Faulty(kDelete, BOOL{FALSE}, [&] { return RealCalls().delete_file(path); });
    },
    .create_mutex = [](const char* name, bool* owned) {
      return Faulty(kCreateMutex, HANDLE{nullptr},
                    [&] { return RealCalls().create_mutex(name, owned); });
    },
    .open_mutex = [](const char* name) {
      return Faulty(kOpenMutex, HANDLE{nullptr}, [&] { return RealCalls().open_mutex(name); });
    },
    .wait_for_object = [](HANDLE handle, DWORD milliseconds) {
      return Faulty(kWait, DWORD{WAIT_FAILED},
                    [&] { return RealCalls().wait_for_object(handle, milliseconds); });
    },
    .release_mutex = [](HANDLE mutex) {
      return Faulty(kReleaseMutex, BOOL{FALSE}, [&] { return RealCalls().release_mutex(mutex); });
    },
};

// The writing exports and the file they change: support/direct_calls.h.

// How the file is set up, which decides the save's path: a temporary file
// put in its place, or an in-place write; read-only files are made writable
// first.
enum class Layout { kPlain, kReadOnly, kHardLinked };
const char* const kLayoutNames[] = {"plain", "read-only", "hard-linked"};

using Outcome = FaultOutcome<kStepCount>;

// What each fault must lead to.
Expect ExpectedOf(const Fault& fault, Layout layout) {
  auto succeeds_if = [](bool works_around) {
    return works_around ? Expect::kSucceeds : Expect::kFails;
  };
  switch (fault.step) {
    case kCreate:
      // In place, the first is the journal's, which the write needs.
      // Renamed, the first is the temporary file's record, without which a
      // leftover would only stay; the second the temporary file, in a
      // directory this process may not write: then the file is written in
      // place.
      if (layout == Layout::kHardLinked) return Expect::kFails;
      return succeeds_if(fault.occurrence == 1 ||
                         (fault.occurrence == 2 && fault.error == ERROR_ACCESS_DENIED));
    case kDelete:
      // Renamed, the first removes the temporary file's record, which the
      // next call clears; in place, it is the journal's removal, the commit.
      return succeeds_if(layout != Layout::kHardLinked && fault.occurrence == 1);
    case kCloseWritten:
      // In place, the second is the file's, after a flush that reported the
      // bytes safe.
      return succeeds_if(layout == Layout::kHardLinked && fault.occurrence == 2);
    case kClose:
      // Nothing was written through the handle: nothing can be lost.
      return Expect::kSucceeds;
    case kOpenForWriting:
      // The first checks write access and reads the access rules; refused,
      // write access is checked without them, and the file, whose rules
      // stay unknown, is written in place.
      return succeeds_if(fault.occurrence == 1 && fault.error == ERROR_ACCESS_DENIED);
    case kSetSecurity:
      // A new file that cannot take the old one's access rules: in place.
      return Expect::kSucceeds;
    case kSetTime:
      // Clearing the read-only attribute puts the file's times back as best
      // it can; the temporary file must get the creation time.
      return succeeds_if(layout == Layout::kReadOnly && fault.occurrence == 1);
    case kRename:
      // The target in use for a moment: the rename is tried again.
      return succeeds_if(fault.error == ERROR_ACCESS_DENIED);
    case kOpenForReading:
    case kOpenAttributes:
    case kFileType:
    case kFileSize:
    case kFileIndex:
    case kLinkCount:
    case kVolumeSerial:
    case kGetTime:
    case kGetAttributes:
    case kGetSecurity:
    case kFullPath:
    case kCreateMutex:
    case kOpenMutex:
    case kWait:
    case kReleaseMutex:
      // The open check fails the call; the lock, the file's identity and
      // what a rename must keep of it fall back on the read or in place.
      return Expect::kEither;
    default:
      return Expect::kFails;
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
    written.clear();
    Calls() = kFaultyCalls;
    Outcome outcome;
    outcome.result = call.run(path, other);
    Calls() = RealCalls();
    outcome.calls = calls;

    outcome.bytes = ReadBytes(path);
    // A failed removal may leave a side file: the next call clears it, and
    // the file keeps the bytes the faulty call left.
    {
      platform::FileLock next_call;
      EXPECT_TRUE(next_call.Acquire(path.c_str()).ok());
      EXPECT_TRUE(next_call.Recover().ok());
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
          [&](const Fault& fault) { return ExpectedOf(fault, layout); });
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
