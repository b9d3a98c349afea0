// The edit's hold on a file, on Windows.
//
// The hold is a named mutex whose name is the file's volume serial number
// and index there, so every name of one file (a hard link, a relative path,
// another spelling) meets the same mutex, and files of two volumes never
// share one. It keeps no handle of the file open once
// Acquire returns: a rename over a file that some process has open is
// refused, and the save's rename must not meet its own lock, nor a waiting
// writer's. A writer that is killed leaves its mutex abandoned; the next
// one to wait gets it. A save replaces the file, so a writer that waited
// may have waited on a replaced file's mutex: Acquire checks that the path
// still names the file whose mutex it holds, and starts again if not.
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
#include "platform/windows_side_files.h"

namespace fltsim::platform {

namespace {

// The file's identity: its volume's serial number and its index there, so
// that two files on different volumes never share a mutex. The serial
// number is read once an edit, through the open that checks or reads the
// file where it can: Wine asks its mount manager for it.
std::string MutexName(const FileIdentity& identity) {
  char name[80];
  std::snprintf(name, sizeof name, "Local\\fltsim-edit-%08llx-%016llx",
                static_cast<unsigned long long>(identity.volume),
                static_cast<unsigned long long>(identity.index));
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
  if (IdentityOfPath(path, true, &identity) != ERROR_SUCCESS) return false;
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

Status FileLock::Acquire(const char* path, Check check, std::string* contents, Use use) {
  Release();
  read_state_ = {};
  warning_.clear();
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    FileIdentity identity;
    // The open check reads the identity through its own open where it can.
    std::optional<FileIdentity> checked;
    if (check == Check::kOpensExclusively) {
      if (Status open = CheckOpensExclusively(path, &checked); !open.ok()) return open;
    }
    if (checked) {
      identity = *checked;
    } else if (DWORD error = IdentityOfPath(path, true, &identity); error != ERROR_SUCCESS) {
      return IdentityError(path, error);
    }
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
    // one waited: its mutex is then one nobody else will take. A rename
    // stays on its volume, so the index alone tells. The look goes through
    // the open that the file is then read by; where reading is refused, the
    // read will say why.
    FileHandle reading(contents != nullptr ? OpenForReading(path) : INVALID_HANDLE_VALUE);
    FileIdentity now;
    bool same = false;
    if (reading.valid()) {
      same = Calls().get_file_index(reading.get(), &now.index) && now.index == identity.index;
    } else {
      same = IdentityOfPath(path, false, &now) == ERROR_SUCCESS && now.index == identity.index;
    }
    if (same) {
      handle_ = reinterpret_cast<std::intptr_t>(mutex);
      Remember(mutex, identity);
      // The reading handle stays open meanwhile: a journal's old bytes are
      // written back through a handle that shares everything.
      if (Status recovered = RecoverSideFiles(path, identity, use == Use::kWrite, &warning_);
          !recovered.ok()) {
        Release();
        return recovered;
      }
      if (contents == nullptr) return Status::Ok();
      if (!reading.valid()) return ReadWholeFile(path, contents);
      // Not read from yet: it stands at the file's start. The size sizes
      // the string only; the read goes to the end.
      LARGE_INTEGER size{};
      std::optional<uint64_t> size_hint;
      if (Calls().get_file_size(reading.get(), &size)) size_hint = static_cast<uint64_t>(size.QuadPart);
      Status read = ReadOpenFile(reading.get(), path, size_hint, contents);
      // After the read: what a later save checks the file against.
      if (read.ok()) {
        FileState state = StateOfOpenFile(reading.get(), identity.volume);
        if (state.known && state.size == contents->size()) read_state_ = state;
      }
      return read;
    }
    (void)Calls().release_mutex(mutex);
    (void)Calls().close_handle(mutex);
    if (::GetTickCount64() >= deadline) {
      return Status::Busy(std::string(path) + ": in use by another process");
    }
  }
}

bool FileLock::MakeWritable(const char* path) { return ClearReadOnly(path); }

void FileLock::Release() {
  if (handle_ == kNone) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  Forget(mutex);
  (void)Calls().release_mutex(mutex);
  (void)Calls().close_handle(mutex);
  handle_ = kNone;
}

}  // namespace fltsim::platform
