// The edit's hold on a file, on Windows.
//
// The open check there is an open that shares nothing, so any handle another
// process holds makes it fail. Holding one handle for the whole edit is then
// enough: the handle shares everything, so this process's own read, its
// ReplaceFileA (which needs delete access) and its in-place writes still
// work, while every other process's open check fails until the edit ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace fltsim::platform {

Status FileLock::Acquire(const char* path) {
  Release();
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
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return Status::Ok();
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace fltsim::platform
