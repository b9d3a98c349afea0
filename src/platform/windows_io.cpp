#include "platform/windows_io.h"

#include "platform/journal_format.h"

namespace fltsim::platform {

Status LastErrorStatus(const std::string& what, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Status::NotFound(what + ": no such file");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Status::Busy(what + ": in use by another program");
    case ERROR_ACCESS_DENIED:
      return Status::AccessDenied(what + ": permission denied");
    case ERROR_WRITE_PROTECT:
      return Status::AccessDenied(what + ": on a read-only volume");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Status::DiskFull(what + ": the disk is full");
    case ERROR_FILENAME_EXCED_RANGE:
      return Status::Invalid(what + ": the path is too long");
    case ERROR_DIRECTORY:
    case ERROR_BAD_FILE_TYPE:
      return Status::Unsupported(what + ": not a regular file");
    default:
      return Status::IoError(what + ": system error " + std::to_string(error));
  }
}

DWORD LastErrorOfFailure() {
  DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes at most 4 GiB at once.
    DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!Calls().write_file(handle, bytes.data(), chunk, &written)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

HANDLE OpenForWriting(const char* path) {
  return Calls().create_file(path, GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING);
}

std::string FullPathOf(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = Calls().get_full_path_name(path, MAX_PATH, full_path);
  if (length == 0 || length > kMaxPathLength) return path;
  return std::string(full_path, length);
}

std::string TemporaryPathOf(const std::string& full_path) {
  size_t separator = full_path.find_last_of("\\/");
  std::string directory = separator == std::string::npos ? "" : full_path.substr(0, separator + 1);
  std::string name = full_path.substr(directory.size());
  // One name may have 255 characters, and the whole path at most
  // kMaxPathLength.
  if (directory.size() >= kMaxPathLength) return {};
  size_t room = std::min<size_t>(255, kMaxPathLength - directory.size());
  std::string temporary = SideFileName(name, kTemporarySuffix, room);
  if (temporary.empty()) return {};
  return directory + temporary;
}

FileState StateOfOpenFile(HANDLE file, uint64_t volume) {
  FileState state;
  ULONGLONG index = 0;
  LARGE_INTEGER size{};
  FILETIME written{};
  if (!Calls().get_file_index(file, &index) || !Calls().get_file_size(file, &size) ||
      !Calls().get_file_time(file, nullptr, nullptr, &written)) {
    return state;
  }
  state.known = true;
  state.volume = volume;
  state.index = index;
  state.size = static_cast<uint64_t>(size.QuadPart);
  state.modified_ns =
      static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime) *
      100;
  return state;
}

bool WriteBack(HANDLE file, std::string_view old_bytes) {
  return Calls().set_file_pointer(file, 0, FILE_BEGIN) && WriteAll(file, old_bytes) &&
         Calls().set_end_of_file(file) && Calls().flush_file_buffers(file);
}

}  // namespace fltsim::platform
