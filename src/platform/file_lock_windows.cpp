// The edit's hold on Windows: a named mutex, in the session's namespace
// ("Local\"), named after the file's index on its volume, so that every
// name of one file meets the same mutex. Files of two volumes may share an
// index, and then a mutex: their edits take turns, which costs only a wait.
// The volume's serial number is left out of the name because Wine asks
// another process for it; it is read only where two files must be told
// apart (a thread that holds one and asks for the other, a journal found).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/windows_io.h"

namespace fltsim::platform {

namespace {

std::string MutexName(uint64_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "Local\\fltsim-edit-%016llx",
                static_cast<unsigned long long>(index));
  return name;
}

DWORD MillisecondsUntil(ULONGLONG deadline) {
  ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// An abandoned mutex was a killed writer's, whose leftovers the hold clears.
bool Owns(DWORD waited) { return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED; }

bool TakeUntil(HANDLE mutex, ULONGLONG deadline) {
  return Owns(Calls().wait_for_object(mutex, MillisecondsUntil(deadline)));
}

// The files that threads of this process hold: a mutex lets its owning
// thread take it again, which would let two edits of one file in one thread
// both write. (A plain global under a lock: a thread_local with a destructor
// would keep the DLL from ever being unloaded.)
struct Held {
  DWORD thread;
  HANDLE mutex;
  uint64_t index;
  std::string path;  // full: where its volume is asked for, if ever
};
SRWLOCK held_lock = SRWLOCK_INIT;
std::vector<Held> held;

// Whether this thread holds the file at `path` (of `index`, open as `file`
// or not open) already. A file of that index on another volume shares the
// mutex, which this thread then takes again: that hold may go ahead. Only
// then are the volumes asked for; one that cannot be told counts as the same.
bool HeldByThisThread(const char* path, uint64_t index, const FileHandle& file) {
  std::vector<std::string> paths;
  DWORD thread = ::GetCurrentThreadId();
  ::AcquireSRWLockShared(&held_lock);
  for (const Held& entry : held) {
    if (entry.thread == thread && entry.index == index) paths.push_back(entry.path);
  }
  ::ReleaseSRWLockShared(&held_lock);
  if (paths.empty()) return false;
  FileIdentity wanted;
  if (file.valid()) {
    if (!Calls().get_volume_serial(file.get(), &wanted.volume)) return true;
  } else if (IdentityOfPath(path, true, &wanted) != ERROR_SUCCESS) {
    return true;
  }
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& other) {
    FileIdentity identity;
    return IdentityOfPath(other.c_str(), true, &identity) != ERROR_SUCCESS ||
           identity.volume == wanted.volume;
  });
}

void Remember(HANDLE mutex, uint64_t index, const char* path) {
  std::string full_path = FullPathOf(path);
  ::AcquireSRWLockExclusive(&held_lock);
  held.push_back({::GetCurrentThreadId(), mutex, index, std::move(full_path)});
  ::ReleaseSRWLockExclusive(&held_lock);
}

void Forget(HANDLE mutex) {
  ::AcquireSRWLockExclusive(&held_lock);
  std::erase_if(held, [&](const Held& entry) { return entry.mutex == mutex; });
  ::ReleaseSRWLockExclusive(&held_lock);
}

Status IdentityError(const char* path, DWORD error) {
  return error == ERROR_BAD_FILE_TYPE ? NotRegularFile(path) : LastErrorStatus(path, error);
}

// The index of the file at `path`, through `checked` when it is open.
DWORD IndexOf(const char* path, const FileHandle& checked, uint64_t* index) {
  if (checked.valid()) {
    ULONGLONG read = 0;
    if (!Calls().get_file_index(checked.get(), &read)) return LastErrorOfFailure();
    *index = read;
    return ERROR_SUCCESS;
  }
  FileIdentity identity;
  DWORD error = IdentityOfPath(path, false, &identity);
  *index = identity.index;
  return error;
}

}  // namespace

bool WaitForOtherEdit(const char* path, ULONGLONG deadline) {
  FileIdentity identity;
  if (IdentityOfPath(path, false, &identity) != ERROR_SUCCESS) return false;
  HANDLE mutex = Calls().open_mutex(MutexName(identity.index).c_str());
  if (mutex == nullptr) return false;  // no fltsim edit of this file
  // Free now: the edit has just ended, or other fltsim calls are waiting
  // while some other program holds the file; either way, look again soon.
  bool ended = TakeUntil(mutex, deadline);
  if (ended) (void)Calls().release_mutex(mutex);
  (void)Calls().close_handle(mutex);
  if (ended) ::Sleep(1);
  return ended && ::GetTickCount64() < deadline;
}

Status FileLock::Acquire(const char* path, Check check, Then then) {
  Release();
  read_state_ = {};
  warning_.clear();
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    // The open check's open, kept: the file is read through it when the
    // mutex is free at once.
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (check == Check::kOpensExclusively) {
      if (Status open = OpenExclusively(path, &opened); !open.ok()) return open;
    }
    FileHandle checked(opened);
    uint64_t index = 0;
    if (DWORD error = IndexOf(path, checked, &index); error != ERROR_SUCCESS) {
      return IdentityError(path, error);
    }
    if (HeldByThisThread(path, index, checked)) {
      return Status::Busy(std::string(path) + ": already being edited");
    }
    bool owned = false;
    HANDLE mutex = Calls().create_mutex(MutexName(index).c_str(), &owned);
    if (mutex == nullptr) return Status::IoError(std::string(path) + ": cannot be locked");
    // Free at once: no fltsim edit could rename over the file since it was
    // opened, as that open shares nothing, so the path still names it.
    // Otherwise the open is closed while this one waits: the holder's rename
    // must not meet it.
    owned = owned || (checked.valid() && Owns(Calls().wait_for_object(mutex, 0)));
    bool same = checked.valid() && owned;
    if (!same) {
      checked.Reset(INVALID_HANDLE_VALUE);
      if (!owned && !TakeUntil(mutex, deadline)) {
        (void)Calls().close_handle(mutex);
        return Status::Busy(std::string(path) + ": in use by another process");
      }
    }
    // Another writer may have renamed a new file over the path while this
    // one waited: its mutex is then one nobody else will take. A rename
    // stays on its volume, so the index alone tells. The look goes through
    // the open that Read then reads the file by; where reading is refused,
    // the read will say why.
    FileHandle open(same                  ? checked.Release()
                    : then == Then::kRead ? OpenForReading(path)
                                          : INVALID_HANDLE_VALUE);
    if (!same) {
      uint64_t now = 0;
      same = IndexOf(path, open, &now) == ERROR_SUCCESS && now == index;
    }
    if (same) {
      handle_ = reinterpret_cast<std::intptr_t>(mutex);
      Remember(mutex, index, path);
      // Kept for Recover, which asks the volume through it, and for Read.
      open_ = reinterpret_cast<std::intptr_t>(open.Release());
      step_ = Step::kHeld;
      then_ = then;
      path_ = path;
      index_ = index;
      return Status::Ok();
    }
    (void)Calls().release_mutex(mutex);
    (void)Calls().close_handle(mutex);
    if (::GetTickCount64() >= deadline) {
      return Status::Busy(std::string(path) + ": in use by another process");
    }
  }
}

Status FileLock::Recover(Use use) {
  bool done = false;
  if (Status begun = BeginRecover(&done); !begun.ok() || done) return begun;
  // The open stays open meanwhile, unless a journal must be acted on: then
  // Read opens the file again after.
  FileHandle open(reinterpret_cast<HANDLE>(open_));
  open_ = kNone;
  if (Status recovered =
          RecoverSideFiles(path_.c_str(), index_, use == Use::kWrite, &warning_, &open);
      !recovered.ok()) {
    Release();  // the file is to be neither read nor written: nothing stays held
    return recovered;
  }
  // Without a read to come, no open of the file outlasts this step: a save
  // may follow.
  if (then_ == Then::kRead) open_ = reinterpret_cast<std::intptr_t>(open.Release());
  step_ = Step::kRecovered;
  return Status::Ok();
}

Status FileLock::Read(std::string* contents) {
  if (Status begun = BeginRead(); !begun.ok()) return begun;
  // Closed once read: a save's rename over the file must not meet it.
  FileHandle reading(reinterpret_cast<HANDLE>(open_));
  open_ = kNone;
  if (!reading.valid()) reading.Reset(OpenForReading(path_.c_str()));
  if (!reading.valid()) return ReadWholeFile(path_.c_str(), contents);
  // It is at the file's start. What a later save checks the file against is
  // taken after the read; the volume is not asked for: a rename stays on it.
  Status read = ReadOpenFile(reading.get(), path_.c_str(), contents);
  if (read.ok()) {
    FileState now = StateOfOpenFile(reading.get(), 0);
    if (now.known && now.size == contents->size()) read_state_ = now;
  }
  return read;
}

bool FileLock::MakeWritable(const char* path) { return ClearReadOnly(path); }

void FileLock::Release() {
  step_ = Step::kNone;
  if (open_ != kNone) (void)Calls().close_handle(reinterpret_cast<HANDLE>(open_));
  open_ = kNone;
  if (handle_ == kNone) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  Forget(mutex);
  (void)Calls().release_mutex(mutex);
  (void)Calls().close_handle(mutex);
  handle_ = kNone;
}

}  // namespace fltsim::platform
