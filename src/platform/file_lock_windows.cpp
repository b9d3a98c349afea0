// The edit's hold on a file, on Windows.
//
// The handle held for the edit shares everything, so this process's own
// read, its ReplaceFileA (which needs delete access) and its in-place writes
// still work, while every other process's open check (an open that shares
// nothing) fails until the edit ends. Two processes can still both pass the
// open check before either holds its handle, and a share-everything open
// does not keep the other out: the handle therefore also takes an exclusive
// byte-range lock on one byte far beyond any data, which blocks no read or
// write of the file and which only one process can hold. A save replaces the
// file, so a process that waited may hold the lock of a replaced file:
// Acquire checks that the path still names the file it locked.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace fltsim::platform {

namespace {

// The locked byte: past the end of any configuration file.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;

bool TryLock(HANDLE handle) {
  OVERLAPPED at{};
  at.Offset = kLockOffsetLow;
  at.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
         0;
}

bool SameFile(HANDLE handle, const char* path) {
  HANDLE named = ::CreateFileA(path, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION locked{}, current{};
  bool same = ::GetFileInformationByHandle(handle, &locked) &&
              ::GetFileInformationByHandle(named, &current) &&
              locked.dwVolumeSerialNumber == current.dwVolumeSerialNumber &&
              locked.nFileIndexHigh == current.nFileIndexHigh &&
              locked.nFileIndexLow == current.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

}  // namespace

Status FileLock::Acquire(const char* path) {
  Release();
  // Long enough to ride out another call's edit, short enough that a process
  // which keeps the file locked for good does not hang the host.
  const ULONGLONG deadline = ::GetTickCount64() + 3000;
  for (;;) {
    HANDLE handle =
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return Status::NotFound(std::string(path) + ": no such file");
      }
      // Another process holds the file without sharing it.
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return Status::Busy(std::string(path) + ": in use by another process");
      }
      return Status::IoError(std::string(path) + ": cannot be opened");
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return Status::Unsupported(std::string(path) + ": not a regular file");
    }
    if (TryLock(handle)) {
      if (SameFile(handle, path)) {
        handle_ = reinterpret_cast<std::intptr_t>(handle);
        return Status::Ok();
      }
    } else if (DWORD error = ::GetLastError();
               error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      ::CloseHandle(handle);
      return Status::IoError(std::string(path) + ": cannot be locked");
    }
    ::CloseHandle(handle);  // closing the handle drops its lock
    if (::GetTickCount64() >= deadline) {
      return Status::Busy(std::string(path) + ": in use by another process");
    }
    ::Sleep(2);
  }
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace fltsim::platform
