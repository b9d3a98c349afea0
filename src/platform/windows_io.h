// What the Windows file services share: a handle that closes itself, whole
// reads and writes, Win32 errors as Status, and the side files of a save.
// Every Win32 call goes through the fault seam, windows_calls.h.
//
// Beside the target a save writes only its temporary file,
// `.<name>.fltsim-tmp`, moved over the target. Everything else lives in the
// user's own folder %LOCALAPPDATA%\fltsim, which other users cannot write:
//   journal-<index>    the journal of a file written in place, named after
//                      the file's index, so that every name of it finds it;
//                      the volume's serial number, which the journal also
//                      records, is read only when one is found (Wine asks
//                      another process for it)
//   temporary-<hash>   an empty record named after a temporary file's full
//                      path, made before that file and removed after it:
//                      the proof that a leftover there is fltsim's, which
//                      alone is removed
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

// The longest path the plain (non-"\\?\") file functions accept, NUL
// excluded.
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

// CheckOpensExclusively's open, left open in `*file` on success (for
// reading, sharing nothing), for the hold to read the file through.
Status OpenExclusively(const char* path, HANDLE* file);

// An open for reading that lets other programs go on reading and writing.
HANDLE OpenForReading(const char* path);

// Reads the open file from its current position to the end.
Status ReadOpenFile(HANDLE file, const char* path, std::string* contents);

// What the open `file` on `volume` is now (FileState): its index, size and
// last write time. Not its change time, which the edit's own clearing of
// the read-only attribute moves. `known` stays false when a query fails.
FileState StateOfOpenFile(HANDLE file, uint64_t volume);

// The full form of `path`, or `path` itself when it has none that fits.
std::string FullPathOf(const char* path);

// The path of a save's temporary file beside `full_path`; empty when the
// folder leaves no room for it within the path length limit.
std::string TemporaryPathOf(const std::string& full_path);

// While another fltsim call's edit holds the file at `path`, waits for it
// to end, until `deadline` (of GetTickCount64). False at once when no
// fltsim call is editing it (another program has it open), and at the
// deadline.
bool WaitForOtherEdit(const char* path, ULONGLONG deadline);

// Overwrites the file where it is, for a file that a rename would change
// (several names, a link, rules that cannot be kept), its bytes journaled
// first.
Status WriteInPlace(const char* path, std::string_view bytes);

// Under the file's lock (`path`, of index `index`): removes the temporary
// file a killed save left and applies or clears its journal (ApplyJournal).
// `*open`, the caller's open of the file or none, is closed before a
// journal is acted on: the file is then read and written by name, which an
// open that shares nothing refuses.
Status RecoverSideFiles(const char* path, uint64_t index, bool for_writing, std::string* warning,
                        FileHandle* open);

// The state folder, made when missing; fails, naming it, when it cannot be.
Status OpenStateDirectory(std::string* directory);
// The state folder when it exists (else nothing fltsim left can be there).
bool FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, uint64_t index);
std::string TemporaryRecordPathIn(const std::string& state_directory, const std::string& temporary);

// The identity of the file at `path`, through an open for its attributes
// only, which no other program's sharing refuses; its volume's serial
// number only `with_volume`. ERROR_SUCCESS or why not.
DWORD IdentityOfPath(const char* path, bool with_volume, FileIdentity* identity);

// Makes the record of `temporary` before that file is created; `*record` is
// its path (empty when there is no state folder: a leftover then stays).
void RecordTemporary(const std::string& temporary, std::string* record);
// Removes the record once its temporary file is gone.
void ForgetTemporary(const std::string& record);

// Under the target's lock: removes `temporary` when it is a killed save's
// leftover (a file with its record), and the record. Anything else stays.
void RemoveDeadTemporaryFile(const std::string& temporary);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_IO_H
