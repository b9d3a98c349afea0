// A new file that never replaces anything: the backup a host keeps of a file
// before an edit changes it.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
namespace {

// Fills `temporary` and moves it to `path`. A move without
// MOVEFILE_REPLACE_EXISTING fails on any name there, a link included, so
// nothing that stands there is touched. The temporary name is gone after.
Status WriteAndMove(const std::string& temporary, const char* path,
                    const ByteSource& source, DWORD* move_error) {
  *move_error = ERROR_SUCCESS;
  const WindowsCalls& calls = Calls();
  // A leftover at this name is a killed save's or copy's: the original is
  // held, so no living writer has it.
  HANDLE created = calls.create_file(temporary.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (created == INVALID_HANDLE_VALUE) return LastErrorStatus(temporary, LastErrorOfFailure());
  DWORD error = [&]() -> DWORD {
    FileHandle file(created);
    if (!WritePieces(file.get(), source)) return LastErrorOfFailure();
    if (!calls.flush_file_buffers(file.get()) || !file.Close()) return LastErrorOfFailure();
    return ERROR_SUCCESS;
  }();
  if (error == ERROR_SUCCESS && !calls.move_file(temporary.c_str(), path)) {
    error = LastErrorOfFailure();
    *move_error = error;
  }
  if (error == ERROR_SUCCESS) return Status::Ok();
  (void)calls.delete_file(temporary.c_str());
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return Status::AlreadyExists(std::string(path) + ": already exists");
  }
  return LastErrorStatus(path, error);
}

}  // namespace

Status CreateNewFile(const char* path, const ByteSource& source,
                     const char* original) {
  std::string temporary = SideFilesOf(FullPathOf(original)).temporary;
  if (temporary.empty()) return Status::IoError(std::string(path) + ": the path is too long");
  DWORD move_error = ERROR_SUCCESS;
  Status created = WriteAndMove(temporary, path, source, &move_error);
  if (move_error == ERROR_NOT_SAME_DEVICE) {
    // The original's folder is on another volume than the copy's name.
    std::string beside = SideFilesOf(FullPathOf(path)).temporary;
    if (beside.empty()) return created;
    created = WriteAndMove(beside, path, source, &move_error);
  }
  return created;
}

}  // namespace fltsim::platform
