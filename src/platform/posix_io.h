// What the POSIX file services share: a descriptor that closes itself,
// whole reads and writes, errors as Status, and path pieces. Every system
// call goes through the fault seam, posix_calls.h.
#ifndef FLTSIM_PLATFORM_POSIX_IO_H
#define FLTSIM_PLATFORM_POSIX_IO_H

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/status.h"

namespace fltsim::platform {

Status ErrnoStatus(const std::string& what, int error);

// Closes a descriptor on every path out of a scope; a failed close there is
// ignored (reading, or a write that failed already).
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(-1); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void Release() { fd_ = -1; }  // the caller closes it
  void Reset(int fd);
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close();

 private:
  int fd_;
};

// Writes all the bytes, in writes of at most 1 MiB, resuming after short
// writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// Writes `bytes` over the whole file, from its start, and flushes them;
// false with errno set.
bool Overwrite(int fd, std::string_view bytes);

// Reads from the descriptor's position to the end; false with errno set.
bool ReadToEnd(int fd, std::string* contents);

// Creates a side file that must not exist yet, for reading and writing,
// without following a symbolic link.
int CreateNew(const std::string& path, mode_t mode);

// Flushes a directory, so that an entry made, renamed or removed in it
// lasts; false with errno set.
bool SyncDirectory(const std::string& directory);

// The file a save must replace: a symbolic link's target, so that the link
// stays a link.
std::string ResolveTarget(const char* path);

std::string DirectoryOf(const std::string& path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_IO_H
