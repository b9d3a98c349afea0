// A new file that never replaces anything: the backup a host keeps of a file
// before an edit changes it.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"
#include "platform/windows_side_files.h"

namespace fltsim::platform {
namespace {

// Fills `temporary` and moves it to `path`. A move without
// MOVEFILE_REPLACE_EXISTING fails on any name there, a link included, so
// nothing that stands there is touched. The temporary name is gone after.
Status WriteAndMove(const std::string& temporary, const char* path,
                    std::string_view bytes, DWORD* move_error) {
  *move_error = ERROR_SUCCESS;
  const WindowsCalls& calls = Calls();
  // A killed save's or copy's leftover at this name went when the original
  // was locked; one that stands there still is not fltsim's and stays.
  std::string record;
  RecordTemporary(temporary, &record);
  HANDLE created = calls.create_file(temporary.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
  if (created == INVALID_HANDLE_VALUE) {
    DWORD error = LastErrorOfFailure();
    ForgetTemporary(record);
    if (error == ERROR_FILE_EXISTS) {
      return Status::IoError(temporary + ": in the way of the copy, and not fltsim's");
    }
    return LastErrorStatus(temporary, error);
  }
  DWORD error = [&]() -> DWORD {
    FileHandle file(created);
    if (!WriteAll(file.get(), bytes)) return LastErrorOfFailure();
    if (!calls.flush_file_buffers(file.get()) || !file.Close()) return LastErrorOfFailure();
    return ERROR_SUCCESS;
  }();
  if (error == ERROR_SUCCESS && !calls.move_file(temporary.c_str(), path)) {
    error = LastErrorOfFailure();
    *move_error = error;
  }
  if (error == ERROR_SUCCESS || calls.delete_file(temporary.c_str())) ForgetTemporary(record);
  if (error == ERROR_SUCCESS) return Status::Ok();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return Status::AlreadyExists(std::string(path) + ": already exists");
  }
  return LastErrorStatus(path, error);
}

}  // namespace

Status CreateNewFile(const char* path, std::string_view bytes, const char* original) {
  std::string temporary = TemporaryPathOf(FullPathOf(original));
  if (temporary.empty()) return Status::IoError(std::string(path) + ": the path is too long");
  DWORD move_error = ERROR_SUCCESS;
  Status created = WriteAndMove(temporary, path, bytes, &move_error);
  if (move_error == ERROR_NOT_SAME_DEVICE) {
    // The original's folder is on another volume than the copy's name.
    std::string beside = TemporaryPathOf(FullPathOf(path));
    if (beside.empty()) return created;
    RemoveDeadTemporaryFile(beside);  // no lock covers that name: one look
    created = WriteAndMove(beside, path, bytes, &move_error);
  }
  return created;
}

}  // namespace fltsim::platform
