// File services on Windows.
//
// What the atomic save assumes of the system: ReplaceFileA swaps a complete,
// flushed file beside the original into its place in one step and keeps the
// original's attributes, so a reader sees the old bytes or the new ones.
// Paths are the host's 8-bit strings in the system code page, used as given.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/piece_writers.h"
#include "platform/windows_calls.h"

namespace fltsim::platform {
namespace {

constexpr WindowsSaveCalls kRealSaveCalls = {
    [](const char* directory, char* name) { return ::GetTempFileNameA(directory, "flt", 0, name); },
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
    [](const char* replaced, const char* replacement) {
      return ::ReplaceFileA(replaced, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr);
    },
    [](const char* from, const char* to) { return ::MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH); },
    [](const char* path, DWORD attributes) { return ::SetFileAttributesA(path, attributes); },
};

WindowsSaveCalls save_calls = kRealSaveCalls;

// The longest path the plain (non-"\\?\") file functions accept, NUL
// excluded.
constexpr size_t kMaxPathLength = MAX_PATH - 1;

// GetTempFileNameA needs room for its own name after the directory.
constexpr size_t kMaxTemporaryDirectoryLength = MAX_PATH - 14;

Status LastErrorStatus(const std::string& what, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Status::NotFound(what + ": no such file");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Status::Busy(what + ": in use by another program");
    default:
      return Status::IoError(what + ": system error " + std::to_string(error));
  }
}

// Closes a handle on every path out of a scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return save_calls.close_handle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// The last error of a call that failed; a call that failed without saying
// why still counts as failed.
DWORD LastErrorOfFailure() {
  DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

bool IsDiskFile(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_DISK; }

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes at most 4 GiB at once.
    DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!save_calls.write_file(handle, bytes.data(), chunk, &written)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool WritePieces(HANDLE handle, const std::vector<std::string_view>& pieces) {
  return WriteInWholePages(pieces,
                           [handle](std::string_view bytes) { return WriteAll(handle, bytes); });
}

std::string DirectoryOf(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    // "C:name" lives in the current directory of drive C.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  }
  if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// The full form of `path`, or `path` itself when it has none that fits.
std::string FullPathOf(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = ::GetFullPathNameA(path, MAX_PATH, full_path, nullptr);
  if (length == 0 || length > kMaxPathLength) return path;
  return std::string(full_path, length);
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

// Overwrites the file where it is. Used only where replacing it would change
// what the file is; not atomic, so a step that fails once overwriting began
// writes the old bytes back.
Status WriteInPlace(const char* path, const std::vector<std::string_view>& pieces) {
  std::string original;
  if (Status read = ReadWholeFile(path, &original); !read.ok()) return read;
  FileHandle file(save_calls.create_file(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
  if (!file.valid()) return LastErrorStatus(path, ::GetLastError());
  auto restore = [&](DWORD error) {
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) &&
        WriteAll(file.get(), original)) {
      (void)save_calls.set_end_of_file(file.get());
      (void)save_calls.flush_file_buffers(file.get());
    }
    return LastErrorStatus(path, error);
  };
  if (!WritePieces(file.get(), pieces) || !save_calls.set_end_of_file(file.get()) ||
      !save_calls.flush_file_buffers(file.get())) {
    return restore(::GetLastError());
  }
  // The flush reported the bytes safe: a failing close loses nothing more.
  (void)file.Close();
  return Status::Ok();
}

}  // namespace

bool CanOpenExclusively(const char* path) {
  if (path == nullptr || *path == '\0' || std::strlen(path) > kMaxPathLength) return false;
  char full_path[MAX_PATH];
  DWORD full_length = ::GetFullPathNameA(path, MAX_PATH, full_path, nullptr);
  if (full_length == 0 || full_length > kMaxPathLength) return false;
  // Sharing nothing: the open fails while any other program has the file
  // open, for reading or writing.
  FileHandle file(::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && IsDiskFile(file.get());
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
  // ReplaceFileA is given the full path: some implementations refuse a
  // relative one.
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
  // Replacing would split the names of a file with several hard links, and
  // turn a symbolic link into a plain file: write those where they are.
  if (exists && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || LinkCount(path) > 1)) {
    return WriteInPlace(path, pieces);
  }

  std::string directory = DirectoryOf(target);
  // A directory too deep for a temporary name beside the file, or one that
  // this process cannot write: the file itself may still be writable.
  if (exists && directory.size() > kMaxTemporaryDirectoryLength) return WriteInPlace(path, pieces);
  char temporary[MAX_PATH];
  if (save_calls.get_temp_file_name(directory.c_str(), temporary) == 0) {
    DWORD error = ::GetLastError();
    if (exists && error == ERROR_ACCESS_DENIED) return WriteInPlace(path, pieces);
    return LastErrorStatus(directory, error);
  }
  auto fail = [&](DWORD error) {
    ::DeleteFileA(temporary);
    return LastErrorStatus(path, error);
  };

  // The temporary file's handle is closed before a failure deletes it: it
  // shares nothing, so deleting it while open would fail and leave it.
  DWORD write_error = [&]() -> DWORD {
    FileHandle file(save_calls.create_file(temporary, GENERIC_WRITE, 0, TRUNCATE_EXISTING));
    if (!file.valid()) return LastErrorOfFailure();
    if (!WritePieces(file.get(), pieces) || !save_calls.flush_file_buffers(file.get())) {
      return LastErrorOfFailure();
    }
    if (!file.Close()) return LastErrorOfFailure();
    return ERROR_SUCCESS;
  }();
  if (write_error != ERROR_SUCCESS) return fail(write_error);

  if (exists) {
    // ReplaceFileA gives the new file the original's attributes, creation
    // time and security.
    if (!save_calls.replace_file(target.c_str(), temporary)) {
      return fail(::GetLastError());
    }
    // Make sure of the attributes all the same; the archive bit, which marks
    // a changed file, may be new.
    DWORD now = ::GetFileAttributesA(path);
    DWORD wanted = attributes | (now & FILE_ATTRIBUTE_ARCHIVE);
    if (now != INVALID_FILE_ATTRIBUTES && now != wanted) {
      (void)save_calls.set_file_attributes(path, wanted);
    }
  } else if (!save_calls.move_file(temporary, path)) {
    return fail(::GetLastError());
  }
  return Status::Ok();
}

WindowsSaveCalls& SaveCalls() { return save_calls; }

const WindowsSaveCalls& RealSaveCalls() { return kRealSaveCalls; }

}  // namespace fltsim::platform
