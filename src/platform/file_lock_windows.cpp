// The edit's hold on a file, on Windows.
//
// The hold is a named mutex whose name is the file's identity (its volume's
// serial number and its file index), so every name of one file (a hard
// link, a relative path, another spelling) meets the same mutex. It keeps
// no handle of the file open past the read (ReadHeld): a rename over a file
// that some process has open is refused, and the save's rename must not
// meet its own lock, nor a waiting writer's. A writer that is killed leaves its mutex abandoned; the
// next one to wait gets it. A save replaces the file, so a writer that
// waited may have waited on a replaced file's mutex: Acquire checks that the
// path still names the file whose mutex it holds, and starts again if not.
//
// The mutex lives in the session's namespace ("Local\"): edits by processes
// of other log-on sessions do not take turns with this one's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/windows_io.h"

namespace fltsim::platform {

namespace {

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity in what GetFileInformationByHandle read, or why the file
// has none a hold can use.
DWORD IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information, FileIdentity* identity) {
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_BAD_FILE_TYPE;
  *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
               information.nFileIndexLow};
  return ERROR_SUCCESS;
}

// The identity of the file at `path`, opened only to read its attributes,
// which no other program's sharing refuses. ERROR_SUCCESS or why not.
DWORD IdentityOf(const char* path, FileIdentity* identity) {
  FileHandle file(Calls().create_file(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
  if (!file.valid()) return LastErrorOfFailure();
  if (Calls().get_file_type(file.get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!Calls().get_file_information(file.get(), &information)) return LastErrorOfFailure();
  return IdentityFrom(information, identity);
}

std::string MutexName(const FileIdentity& identity) {
  char name[64];
  std::snprintf(name, sizeof name, "Local\\fltsim-edit-%08lx-%08lx%08lx",
                static_cast<unsigned long>(identity.volume),
                static_cast<unsigned long>(identity.index_high),
                static_cast<unsigned long>(identity.index_low));
  return name;
}

DWORD MillisecondsUntil(ULONGLONG deadline) {
  ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// Waits for the mutex until `deadline`; true once this thread owns it.
bool TakeUntil(HANDLE mutex, ULONGLONG deadline) {
  DWORD waited = Calls().wait_for_object(mutex, MillisecondsUntil(deadline));
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

// The files that threads of this process hold. A mutex lets its owning
// thread take it again, which would let two edits of one file in one thread
// both write. (A plain global under a lock: a thread_local with a destructor
// would keep the DLL from ever being unloaded.)
struct Held {
  DWORD thread;
  HANDLE mutex;
  FileIdentity identity;
};
SRWLOCK held_lock = SRWLOCK_INIT;
std::vector<Held> held;

bool HeldByThisThread(const FileIdentity& identity) {
  ::AcquireSRWLockShared(&held_lock);
  DWORD thread = ::GetCurrentThreadId();
  bool found = std::any_of(held.begin(), held.end(), [&](const Held& entry) {
    return entry.thread == thread && entry.identity == identity;
  });
  ::ReleaseSRWLockShared(&held_lock);
  return found;
}

void Remember(HANDLE mutex, const FileIdentity& identity) {
  ::AcquireSRWLockExclusive(&held_lock);
  held.push_back({::GetCurrentThreadId(), mutex, identity});
  ::ReleaseSRWLockExclusive(&held_lock);
}

void Forget(HANDLE mutex) {
  ::AcquireSRWLockExclusive(&held_lock);
  std::erase_if(held, [&](const Held& entry) { return entry.mutex == mutex; });
  ::ReleaseSRWLockExclusive(&held_lock);
}

Status IdentityError(const char* path, DWORD error) {
  if (error == ERROR_BAD_FILE_TYPE) return Status::Unsupported(std::string(path) + ": not a regular file");
  return LastErrorStatus(path, error);
}

}  // namespace

bool WaitForOtherEdit(const char* path, ULONGLONG deadline) {
  FileIdentity identity;
  if (IdentityOf(path, &identity) != ERROR_SUCCESS) return false;
  HANDLE mutex = Calls().open_mutex(MutexName(identity).c_str());
  if (mutex == nullptr) return false;  // no fltsim edit of this file
  // Free now: the edit has just ended, or other fltsim calls are waiting
  // while some other program holds the file; either way, look again soon.
  bool ended = TakeUntil(mutex, deadline);
  if (ended) (void)Calls().release_mutex(mutex);
  (void)Calls().close_handle(mutex);
  if (ended) ::Sleep(1);
  return ended && ::GetTickCount64() < deadline;
}

Status FileLock::Acquire(const char* path, Check check) {
  Release();
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    FileIdentity identity;
    // The open check reads the identity through its own open where it can.
    std::optional<BY_HANDLE_FILE_INFORMATION> checked;
    if (check == Check::kOpensExclusively) {
      if (Status open = CheckOpensExclusively(path, &checked); !open.ok()) return open;
    }
    DWORD error = checked ? IdentityFrom(*checked, &identity) : IdentityOf(path, &identity);
    if (error != ERROR_SUCCESS) return IdentityError(path, error);
    if (HeldByThisThread(identity)) {
      return Status::Busy(std::string(path) + ": already being edited");
    }
    HANDLE mutex = Calls().create_mutex(MutexName(identity).c_str());
    if (mutex == nullptr) return Status::IoError(std::string(path) + ": cannot be locked");
    if (!TakeUntil(mutex, deadline)) {
      (void)Calls().close_handle(mutex);
      return Status::Busy(std::string(path) + ": in use by another process");
    }
    // Another writer may have renamed a new file over the path while this
    // one waited: its mutex is then one nobody else will take. The look
    // goes through the open that ReadHeld reads by; where reading is
    // refused, the read will say why.
    FileHandle reading(OpenForReading(path));
    FileIdentity now;
    BY_HANDLE_FILE_INFORMATION information{};
    bool same = false;
    if (reading.valid()) {
      same = Calls().get_file_information(reading.get(), &information) &&
             IdentityFrom(information, &now) == ERROR_SUCCESS && now == identity;
    } else {
      same = IdentityOf(path, &now) == ERROR_SUCCESS && now == identity;
    }
    if (same) {
      handle_ = reinterpret_cast<std::intptr_t>(mutex);
      Remember(mutex, identity);
      if (reading.valid()) {
        // Open while side files are cleared: a journal's old bytes are
        // written back through a handle that shares everything.
        unread_ = reinterpret_cast<std::intptr_t>(reading.Release());
        size_hint_ = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) |
                     information.nFileSizeLow;
      }
      if (Status recovered = RecoverSideFiles(path); !recovered.ok()) {
        Release();
        return recovered;
      }
      return Status::Ok();
    }
    (void)Calls().release_mutex(mutex);
    (void)Calls().close_handle(mutex);
    if (::GetTickCount64() >= deadline) {
      return Status::Busy(std::string(path) + ": in use by another process");
    }
  }
}

Status FileLock::ReadHeld(const char* path, std::string* contents) {
  if (unread_ == kNone) return ReadWholeFile(path, contents);
  // Not read from yet: it stands at the file's start.
  FileHandle file(reinterpret_cast<HANDLE>(unread_));
  unread_ = kNone;
  // A journal rolled back while the hold was taken may have changed the
  // size: the hint only sizes the string, and the read goes to the end.
  return ReadOpenFile(file.get(), path, size_hint_, contents);
}

void FileLock::Release() {
  if (unread_ != kNone) {
    (void)Calls().close_handle(reinterpret_cast<HANDLE>(unread_));
    unread_ = kNone;
  }
  if (handle_ == kNone) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  Forget(mutex);
  (void)Calls().release_mutex(mutex);
  (void)Calls().close_handle(mutex);
  handle_ = kNone;
}

}  // namespace fltsim::platform
