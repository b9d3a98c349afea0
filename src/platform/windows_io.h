// What the Windows file services share: a handle that closes itself, whole
// reads and writes, Win32 errors as Status, and the side files of a save,
// laid out as on POSIX (posix_io.h) but in %LOCALAPPDATA%\fltsim:
// journal-<index> (the volume's serial number, in the journal, is read only
// when one is found: Wine asks another process for it) and temporary-<hash>
// of the temporary file's full path, removed after that file.
#ifndef FLTSIM_PLATFORM_WINDOWS_IO_H
#define FLTSIM_PLATFORM_WINDOWS_IO_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"

namespace fltsim::platform {

// The longest path the plain (non-"\\?\") file functions take, NUL excluded.
inline constexpr size_t kMaxPathLength = MAX_PATH - 1;

// Closes a handle on every path out of a scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Reset(INVALID_HANDLE_VALUE); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  void Reset(HANDLE handle) {
    if (valid()) (void)Calls().close_handle(handle_);
    handle_ = handle;
  }
  HANDLE Release() {  // gives the handle up, open
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() { return Calls().close_handle(Release()) != 0; }

 private:
  HANDLE handle_;
};

Status LastErrorStatus(const std::string& what, DWORD error);
// The last error of a call that failed; one that failed without saying why
// still counts as failed.
DWORD LastErrorOfFailure();

// Writes all of `bytes`, resuming after a short write.
bool WriteAll(HANDLE handle, std::string_view bytes);

// CheckOpensExclusively's open (for reading, sharing nothing), left open in
// `*file` on success for the hold to read the file through.
Status OpenExclusively(const char* path, HANDLE* file);

// An open for reading that lets other programs go on reading and writing.
HANDLE OpenForReading(const char* path);

// Reads the open file from its current position to the end.
Status ReadOpenFile(HANDLE file, const char* path, std::string* contents);

// The FileState of the open `file` on `volume`, without the change time,
// which the edit's own clearing of the read-only attribute moves; unknown
// when a query fails.
FileState StateOfOpenFile(HANDLE file, uint64_t volume);

// The full form of `path`, or `path` itself when it has none that fits.
std::string FullPathOf(const char* path);

// The path of a save's temporary file beside `full_path`; empty when the
// folder leaves no room for it within the path length limit.
std::string TemporaryPathOf(const std::string& full_path);

// Waits, until `deadline` (of GetTickCount64), for another fltsim call's
// edit of the file at `path` to end; false at once when none holds it
// (another program has it open), and at the deadline.
bool WaitForOtherEdit(const char* path, ULONGLONG deadline);

// Overwrites the file where it is, its bytes journaled first.
Status WriteInPlace(const char* path, std::string_view bytes);

// FileLock::Recover for the file at `path` of `index`. `*open`, the
// caller's open of the file or none, is closed before a journal is acted
// on: the file is then read and written by name, which an open that shares
// nothing refuses.
Status RecoverSideFiles(const char* path, uint64_t index, bool for_writing, std::string* warning,
                        FileHandle* open);

// The state folder, made when missing; fails, naming it, when it cannot be.
Status OpenStateDirectory(std::string* directory);
// The state folder when it exists (else nothing fltsim left can be there).
bool FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, uint64_t index);
std::string TemporaryRecordPathIn(const std::string& state_directory, const std::string& temporary);

// The identity of the file at `path`, through an open for its attributes,
// which no sharing refuses; the volume only `with_volume`. ERROR_SUCCESS or
// why not.
DWORD IdentityOfPath(const char* path, bool with_volume, FileIdentity* identity);

// The record of `temporary`, made before that file (`*record` empty when
// there is no state folder: a leftover then stays), removed after it.
void RecordTemporary(const std::string& temporary, std::string* record);
void ForgetTemporary(const std::string& record);

// Under the target's lock: removes `temporary` and its record when it is a
// killed save's leftover (a file with a record). Anything else stays.
void RemoveDeadTemporaryFile(const std::string& temporary);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_IO_H
