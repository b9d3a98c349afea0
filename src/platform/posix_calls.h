// The system calls through which the POSIX save path writes a file.
//
// They are reached through one table of function pointers so that tests can
// make any step of a save fail (a full disk in the middle of a write, a
// failed flush, a rename refused, a journal that cannot be created) and check
// that the original survives. The table is internal to the core: the shared
// library does not export it, and nothing but tests ever changes it.
#ifndef FLTSIM_PLATFORM_POSIX_CALLS_H
#define FLTSIM_PLATFORM_POSIX_CALLS_H

#include <sys/types.h>
#include <sys/uio.h>

namespace fltsim::platform {

struct PosixSaveCalls {
  // Creates a side file (a temporary file or a journal) that must not exist
  // yet, for reading and writing, without following a symbolic link.
  int (*create_exclusive)(const char* path, mode_t mode);
  int (*open_for_writing)(const char* path);  // the in-place write's open
  int (*open_directory)(const char* path);    // to flush a new directory entry
  int (*make_directory)(const char* path, mode_t mode);
  ssize_t (*writev)(int fd, const iovec* pieces, int count);
  ssize_t (*flistxattr)(int fd, char* names, size_t size);
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fallocate)(int fd, off_t length);  // returns an errno value, as posix_fallocate
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

// The calls in use. Starts as the real system calls.
PosixSaveCalls& SaveCalls();

// The real system calls, for a test to restore or to forward to.
const PosixSaveCalls& RealSaveCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_CALLS_H
