#include "platform/windows_side_files.h"

#include <cstdio>

#include "base/content_digest.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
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
  // its mount manager does not know) counts as volume 0: its files then
  // share mutexes with other such volumes' by index, which costs a wait.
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
