// Helpers shared by the POSIX file services: a descriptor that closes
// itself, whole writes and reads, error mapping and path pieces.
#ifndef FLTSIM_PLATFORM_POSIX_IO_H
#define FLTSIM_PLATFORM_POSIX_IO_H

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace fltsim::platform {

Status ErrnoStatus(const std::string& what, int error);

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  // Reached only where the result no longer matters (reading, or a write
  // that already failed), so a failed close is ignored.
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: the caller closes the descriptor.
  void Release() { fd_ = -1; }
  // Takes `fd`, closing the one held before.
  void Reset(int fd);
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close();

 private:
  int fd_;
};

// Writes all the bytes, in writes of at most 1 MiB, resuming after short
// writes; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// Creates a side file (a temporary file or a journal) that must not exist
// yet, for reading and writing, without following a symbolic link.
int CreateNew(const std::string& path, mode_t mode);

// Reads from the descriptor's position to the end; false with errno set.
bool ReadToEnd(int fd, std::string* contents);

// Busy when another process holds a record lock (fcntl) on the open file:
// fltsim takes none, so one is another program's, which may keep the file
// for good. The open check makes it (CheckOpensExclusively).
Status CheckNoRecordLock(int fd, const char* path);

// Flushes a directory, so that an entry created or renamed in it lasts;
// false with errno set.
bool SyncDirectory(const std::string& directory);
// The same after a save's commit step, when the result changes nothing the
// caller could act on.
void SyncDirectoryBestEffort(const std::string& directory);

// The file a save must replace: the target of a symbolic link, so that the
// link itself stays a link.
std::string ResolveTarget(const char* path);

std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_IO_H
