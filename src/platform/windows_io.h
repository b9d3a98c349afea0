// Helpers that the Windows file services share: a handle that closes itself,
// whole writes through the fault seam, Win32 errors as Status, and the side
// files of a save.
#ifndef FLTSIM_PLATFORM_WINDOWS_IO_H
#define FLTSIM_PLATFORM_WINDOWS_IO_H

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  ~FileHandle() {
    if (valid()) (void)Calls().close_handle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes the handle held, if any, and holds `handle` instead.
  void Reset(HANDLE handle) {
    if (valid()) (void)Calls().close_handle(handle_);
    handle_ = handle;
  }
  // Gives the handle up, open, to the caller.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return Calls().close_handle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

Status LastErrorStatus(const std::string& what, DWORD error);

// The last error of a call that failed; a call that failed without saying
// why still counts as failed.
DWORD LastErrorOfFailure();

// Writes all of `bytes`, resuming after a short write.
bool WriteAll(HANDLE handle, std::string_view bytes);

// CheckOpensExclusively's open, left open in `*file` on success (for
// reading, sharing nothing): the hold reads the file through it when it can.
Status OpenExclusively(const char* path, HANDLE* file);

// Opens `path` for reading through the fault seam, as every read of the
// file does: other programs may go on reading and writing it.
HANDLE OpenForReading(const char* path);

// Reads the open file from its current position to the end; `size_hint`,
// the size the file had, sizes the string once.
Status ReadOpenFile(HANDLE file, const char* path, std::optional<uint64_t> size_hint,
                    std::string* contents);

// Opens `path` for writing through the fault seam, sharing everything, as a
// rollback and the write-access check need.
HANDLE OpenForWriting(const char* path);

// What the open `file` on the volume `volume` is now, as a later save
// checks it against (FileState): its index, size and last write time. Its
// change time is not asked for: the edit's own clearing of the read-only
// attribute moves it. `known` stays false when a query fails.
FileState StateOfOpenFile(HANDLE file, uint64_t volume);

// The full form of `path`, or `path` itself when it has none that fits.
std::string FullPathOf(const char* path);

// The path of a save's temporary file beside `full_path`
// (windows_side_files.h). Empty when the directory leaves no room for it
// within the path length limit.
std::string TemporaryPathOf(const std::string& full_path);

// Under the file's lock (the file at `path`, whose index is `index`):
// removes the temporary file a killed save left and rolls back an in-place
// save that was killed part-way. A journal that must be left alone fails the
// call with RefusedFile, naming it; for a reader (`for_writing` false) it
// only sets `*warning`. An error when the old bytes are due but cannot be
// written back: the file must then not be used. `*open`, the caller's open
// of the file (or none), is closed before a journal is acted on: the file is
// then read and written by its name, which an open sharing nothing refuses.
Status RecoverSideFiles(const char* path, uint64_t index, bool for_writing, std::string* warning,
                        FileHandle* open);

// While another fltsim call's edit holds the file at `path`, waits for it
// to end, until `deadline` (of GetTickCount64). False at once when no
// fltsim call is editing the file (another program has it open), and when
// the deadline passed.
bool WaitForOtherEdit(const char* path, ULONGLONG deadline);

// Writes `old_bytes` over the whole file and flushes them.
bool WriteBack(HANDLE file, std::string_view old_bytes);

// Overwrites the file where it is, for a file that a rename would change
// (several names, a link, a directory that cannot be written). Its old bytes
// are journalled first (windows_journal.cpp), so that a kill part-way is
// rolled back by the next call.
Status WriteInPlace(const char* path, std::string_view bytes);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_IO_H
