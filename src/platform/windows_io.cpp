#include "platform/windows_io.h"

#include <cstdio>
#include <new>

#include "base/content_digest.h"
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

// Call it directly after the failure. ReplaceFileContents takes ERROR_SUCCESS from its write step
// to mean that all was written, so a failure that left no error must not come out as 0.
DWORD LastErrorOfFailure() {
  DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

// One call may write less than asked, so the loop goes on from the first unwritten byte. With
// pieces of at most 1 GiB, 2.5 GiB takes at least three calls.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes at most 4 GiB at once.
    DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!Calls().write_file(handle, bytes.data(), chunk, &written)) return false;
    // A write that succeeds with no bytes would repeat forever.
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::string FullPathOf(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = Calls().get_full_path_name(path, MAX_PATH, full_path);
  // On failure, or when the result is too long, the path is used as given.
  if (length == 0 || length > kMaxPathLength) return path;
  return std::string(full_path, length);
}

std::string TemporaryPathOf(const std::string& full_path) {
  size_t separator = full_path.find_last_of("\\/");
  std::string directory = separator == std::string::npos ? "" : full_path.substr(0, separator + 1);
  std::string name = full_path.substr(directory.size());
  // One name may have 255 characters, and the whole path kMaxPathLength.
  if (directory.size() >= kMaxPathLength) return {};
  size_t room = std::min<size_t>(255, kMaxPathLength - directory.size());
  std::string temporary = SideFileName(name, kTemporarySuffix, room);
  if (temporary.empty()) return {};
  return directory + temporary;
}

FileState StateOfOpenFile(HANDLE file, uint64_t volume) {
  ULONGLONG index = 0;
  LARGE_INTEGER size{};
  FILETIME written{};
  if (!Calls().get_file_index(file, &index) || !Calls().get_file_size(file, &size) ||
      !Calls().get_file_time(file, nullptr, nullptr, &written)) {
    return {};
  }
  uint64_t ticks = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return {
      true, volume, index, static_cast<uint64_t>(size.QuadPart), static_cast<int64_t>(ticks) * 100,
      0};
}

HANDLE OpenForReading(const char* path) {
  return Calls().create_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

Status ReadOpenFile(HANDLE file, const char* path, std::string* contents) {
  contents->clear();
  // The size sizes the string only: the read goes to the end. A file larger
  // than this process can hold (on 32-bit Windows, one of 4 GiB would cast
  // to a small size) fails as memory does. One byte more than the file: the
  // read that fills it falls short, which tells the end.
  if (LARGE_INTEGER size{}; Calls().get_file_size(file, &size)) {
    if (static_cast<uint64_t>(size.QuadPart) >= contents->max_size()) throw std::bad_alloc();
    contents->reserve(static_cast<size_t>(size.QuadPart) + 1);
  }
  // Straight into the string: under Wine every ReadFile is a round trip to
  // its server. A disk file's synchronous read returns less than asked only
  // at the end, so a short read ends the loop without one more call.
  contents->resize(contents->capacity() > 0 ? contents->capacity() : 1);
  size_t filled = 0;
  for (;;) {
    if (filled == contents->size()) contents->resize(filled + 64 * 1024);
    size_t room = contents->size() - filled;
    DWORD asked = room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room);
    DWORD count = 0;
    if (!Calls().read_file(file, contents->data() + filled, asked, &count)) {
      DWORD error = ::GetLastError();
      contents->clear();
      return LastErrorStatus(path, error);
    }
    filled += count;
    if (count < asked) break;
  }
  contents->resize(filled);
  return Status::Ok();
}

namespace {

bool StateDirectoryName(std::string* directory) {
  char base[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableA("LOCALAPPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  *directory = std::string(base, length) + "\\fltsim";
  return true;
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = Calls().get_file_attributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Status OpenStateDirectory(std::string* directory) {
  if (!StateDirectoryName(directory)) {
    return Status::IoError("no folder for fltsim's journals: LOCALAPPDATA is not set");
  }
  if (IsDirectory(*directory)) return Status::Ok();
  if (!::CreateDirectoryA(directory->c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return LastErrorStatus(*directory, ::GetLastError());
  }
  if (!IsDirectory(*directory)) return Status::IoError(*directory + ": not a folder");
  return Status::Ok();
}

bool FindStateDirectory(std::string* directory) {
  return StateDirectoryName(directory) && IsDirectory(*directory);
}

std::string JournalPathIn(const std::string& state_directory, uint64_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "\\journal-%llx", static_cast<unsigned long long>(index));
  return state_directory + name;
}

std::string TemporaryRecordPathIn(const std::string& state_directory,
                                  const std::string& temporary) {
  // Names ignore case: one spelling for every spelling of the path.
  std::string key = temporary;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  char name[64];
  std::snprintf(name, sizeof name, "\\temporary-%016llx",
                static_cast<unsigned long long>(ContentDigest(key)));
  return state_directory + name;
}

DWORD IdentityOfPath(const char* path, bool with_volume, FileIdentity* identity) {
  FileHandle file(Calls().create_file(path, FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      OPEN_EXISTING));
  if (!file.valid()) return LastErrorOfFailure();
  if (Calls().get_file_type(file.get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  if (!Calls().get_file_index(file.get(), &identity->index)) return LastErrorOfFailure();
  // A volume that does not tell its serial number (Wine on a file system
  // its mount manager does not know) counts as volume 0.
  if (with_volume && !Calls().get_volume_serial(file.get(), &identity->volume))
    identity->volume = 0;
  return ERROR_SUCCESS;
}

void RecordTemporary(const std::string& temporary, std::string* record) {
  record->clear();
  std::string state;
  if (!OpenStateDirectory(&state).ok()) return;
  std::string path = TemporaryRecordPathIn(state, temporary);
  FileHandle made(Calls().create_file(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS));
  if (!made.valid()) return;
  (void)made.Close();
  *record = path;
}

void ForgetTemporary(const std::string& record) {
  if (!record.empty()) (void)Calls().delete_file(record.c_str());
}

void RemoveDeadTemporaryFile(const std::string& temporary) {
  std::string state;
  if (!FindStateDirectory(&state)) return;
  std::string record = TemporaryRecordPathIn(state, temporary);
  // Mostly there is none: one look at its name settles it.
  if (Calls().get_file_attributes(record.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  DWORD attributes = Calls().get_file_attributes(temporary.c_str());
  // Only a file is removed; DeleteFileA leaves a directory at that name.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      !Calls().delete_file(temporary.c_str())) {
    return;  // the record stays with the file it proves
  }
  (void)Calls().delete_file(record.c_str());
}

}  // namespace fltsim::platform
