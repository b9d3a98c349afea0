// File services on Windows.
//
// What the atomic save assumes of the system: MoveFileExA with
// MOVEFILE_REPLACE_EXISTING puts a complete, flushed file in place of the
// original in one step of the file system (a rename), so a reader sees the
// old bytes or the new ones and a kill leaves one of them at the file's
// name. A rename keeps the new file's own attributes, creation time and
// access rules, so the temporary file is given the original's before it.
// Paths are the host's 8-bit strings in the system code page, used as given.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/piece_writers.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
namespace {

constexpr WindowsSaveCalls kRealSaveCalls = {
    [](const char* path, DWORD access, DWORD share, DWORD disposition) {
      return ::CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    },
    [](HANDLE file, const void* bytes, DWORD count, DWORD* written) {
      return ::WriteFile(file, bytes, count, written, nullptr);
    },
    [](HANDLE file) { return ::SetEndOfFile(file); },
    [](HANDLE file) { return ::FlushFileBuffers(file); },
    [](HANDLE file) { return ::CloseHandle(file); },
    [](HANDLE file, const FILETIME* created) {
      return ::SetFileTime(file, created, nullptr, nullptr);
    },
    [](const char* path, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
      return ::SetFileSecurityA(path, what, descriptor);
    },
    [](const char* path, DWORD attributes) { return ::SetFileAttributesA(path, attributes); },
    [](const char* from, const char* to) {
      return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    },
    [](const char* from, const char* to) { return ::MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH); },
    [](const char* path) { return ::DeleteFileA(path); },
};

WindowsSaveCalls save_calls = kRealSaveCalls;

// A rename over a file that another program has open at that moment (even
// for a quick look) is refused; such opens are brief, so the rename is tried
// again for a short while before the save gives up, the original unchanged.
constexpr ULONGLONG kRenameRetryMilliseconds = 1000;

bool IsDiskFile(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

bool WritePieces(HANDLE handle, const std::vector<std::string_view>& pieces) {
  return WriteInWholePages(pieces,
                           [handle](std::string_view bytes) { return WriteAll(handle, bytes); });
}

// The number of names the file has; 1 when it cannot be told.
DWORD LinkCount(const char* path) {
  FileHandle file(::CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &information)) return 1;
  return information.nNumberOfLinks;
}

// What a rename would lose of the original unless the temporary file gets it
// first: its creation time and its access rules.
struct Identity {
  FILETIME created{};
  bool have_created = false;
  std::unique_ptr<char[]> security;  // a self-relative descriptor with the DACL
};

Identity IdentityOf(const char* path) {
  Identity identity;
  {
    FileHandle file(::CreateFileA(path, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    identity.have_created =
        file.valid() && ::GetFileTime(file.get(), &identity.created, nullptr, nullptr);
  }
  DWORD needed = 0;
  (void)::GetFileSecurityA(path, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed != 0) {
    identity.security = std::make_unique<char[]>(needed);
    if (!::GetFileSecurityA(path, DACL_SECURITY_INFORMATION, identity.security.get(), needed,
                            &needed)) {
      identity.security.reset();
    }
  }
  return identity;
}

// Moves the finished temporary file over the target, trying again while
// another program has the target open for a moment.
bool RenameOver(const std::string& temporary, const std::string& target) {
  const ULONGLONG deadline = ::GetTickCount64() + kRenameRetryMilliseconds;
  for (;;) {
    if (save_calls.rename_over(temporary.c_str(), target.c_str())) return true;
    DWORD error = ::GetLastError();
    bool in_use = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!in_use || ::GetTickCount64() >= deadline) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(5);
  }
}

}  // namespace

bool CanOpenExclusively(const char* path) {
  if (path == nullptr || *path == '\0' || std::strlen(path) > kMaxPathLength) return false;
  char full_path[MAX_PATH];
  DWORD full_length = ::GetFullPathNameA(path, MAX_PATH, full_path, nullptr);
  if (full_length == 0 || full_length > kMaxPathLength) return false;
  // Sharing nothing: the open fails while any other program has the file
  // open, for reading or writing. Another fltsim call's edit holds no handle
  // between its own brief opens: one of those is waited out, for a bounded
  // time.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    FileHandle file(::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) return IsDiskFile(file.get());
    if (::GetLastError() != ERROR_SHARING_VIOLATION || !WaitForOtherEdit(path, deadline)) {
      return false;
    }
  }
}

namespace {

// Sets the file's attributes and writes its three times back: changing an
// attribute must not look like a change of the contents.
bool SetAttributesKeepingTimes(const char* path, DWORD attributes) {
  FILETIME created{}, accessed{}, written{};
  bool have_times = false;
  {
    FileHandle file(::CreateFileA(path, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    have_times = file.valid() && ::GetFileTime(file.get(), &created, &accessed, &written);
  }
  if (!save_calls.set_file_attributes(path, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) {
    return false;
  }
  if (!have_times) return true;
  FileHandle file(::CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid()) (void)::SetFileTime(file.get(), &created, &accessed, &written);
  return true;
}

}  // namespace

bool ClearReadOnly(const char* path) {
  if (path == nullptr) return false;
  DWORD attributes = ::GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  return SetAttributesKeepingTimes(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

void RestoreReadOnly(const char* path) {
  if (path == nullptr) return;
  DWORD attributes = ::GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  (void)SetAttributesKeepingTimes(path, attributes | FILE_ATTRIBUTE_READONLY);
}

Status ReadWholeFile(const char* path, std::string* contents) {
  contents->clear();
  FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::Unsupported(std::string(path) + ": not a regular file");
    }
    return LastErrorStatus(path, error);
  }
  // Devices and pipes have no end to read to.
  if (!IsDiskFile(file.get())) return Status::Unsupported(std::string(path) + ": not a regular file");
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size)) contents->reserve(static_cast<size_t>(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
      return LastErrorStatus(path, ::GetLastError());
    }
    if (count == 0) break;
    contents->append(buffer, count);
  }
  return Status::Ok();
}

Status ReplaceFileContents(const char* path, const std::vector<std::string_view>& pieces) {
  std::string target = FullPathOf(path);
  DWORD attributes = ::GetFileAttributesA(path);
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return LastErrorStatus(path, error);
  }
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Unsupported(std::string(path) + ": not a regular file");
  }
  if (exists) {
    // A rename needs only the directory's permission: without these checks
    // a file this process may not write would be replaced all the same.
    // (Wine run by root opens a read-only file for writing.)
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return LastErrorStatus(path, ERROR_ACCESS_DENIED);
    }
    FileHandle writable(OpenForWriting(path));
    if (!writable.valid()) return LastErrorStatus(path, LastErrorOfFailure());
  }
  SideFiles side = SideFilesOf(target);
  // Replacing would split the names of a file with several hard links, and
  // turn a symbolic link into a plain file: write those where they are.
  if (exists && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || LinkCount(path) > 1)) {
    return WriteInPlace(path, pieces, side.journal);
  }
  // A directory too deep for a side file's name: the file itself may still
  // be written.
  if (side.temporary.empty()) {
    if (exists) return WriteInPlace(path, pieces, side.journal);
    return Status::IoError(std::string(path) + ": the path is too long");
  }

  Identity identity;
  if (exists) identity = IdentityOf(path);
  // A leftover at this name is a killed save's: every save of this file
  // runs under its lock, so it is overwritten.
  HANDLE created = save_calls.create_file(side.temporary.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (created == INVALID_HANDLE_VALUE) {
    DWORD error = LastErrorOfFailure();
    // A directory that this process cannot write: the file itself may be.
    if (exists && error == ERROR_ACCESS_DENIED) return WriteInPlace(path, pieces, side.journal);
    return LastErrorStatus(side.temporary, error);
  }
  const char* temporary = side.temporary.c_str();
  auto fail = [&](DWORD error) {
    (void)save_calls.delete_file(temporary);
    return LastErrorStatus(path, error);
  };

  // The temporary file's handle is closed before a failure deletes it: it
  // shares nothing, so deleting it while open would fail and leave it.
  bool keeps_rules = true;
  DWORD write_error = [&]() -> DWORD {
    FileHandle file(created);
    if (identity.have_created && !save_calls.set_creation_time(file.get(), &identity.created)) {
      return LastErrorOfFailure();
    }
    if (identity.security != nullptr &&
        !save_calls.set_file_security(temporary, DACL_SECURITY_INFORMATION,
                                      identity.security.get())) {
      keeps_rules = false;
      return ERROR_SUCCESS;
    }
    if (!WritePieces(file.get(), pieces) || !save_calls.flush_file_buffers(file.get())) {
      return LastErrorOfFailure();
    }
    if (!file.Close()) return LastErrorOfFailure();
    return ERROR_SUCCESS;
  }();
  if (write_error != ERROR_SUCCESS) return fail(write_error);
  if (!keeps_rules) {
    // The new file could not get the old one's access rules: keep the
    // file's identity and write it in place.
    (void)save_calls.delete_file(temporary);
    return WriteInPlace(path, pieces, side.journal);
  }

  if (!exists) {
    if (!save_calls.move_file(temporary, path)) return fail(LastErrorOfFailure());
    return Status::Ok();
  }
  // The original's attributes, with the archive bit that marks a changed
  // file; read-only was cleared before the save or the check above failed.
  DWORD kept = attributes | FILE_ATTRIBUTE_ARCHIVE;
  if (!save_calls.set_file_attributes(temporary, kept)) return fail(LastErrorOfFailure());
  if (!RenameOver(side.temporary, target)) return fail(LastErrorOfFailure());
  return Status::Ok();
}

WindowsSaveCalls& SaveCalls() { return save_calls; }

const WindowsSaveCalls& RealSaveCalls() { return kRealSaveCalls; }

}  // namespace fltsim::platform
