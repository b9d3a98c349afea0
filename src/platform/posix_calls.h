// The system calls of the POSIX file services, in one table, so that a test
// can make any of them fail at any point of any export (a failed read, a
// lock refused, a full disk mid-write) and check that the file keeps its
// bytes. Internal to the core: only tests change it. Each entry takes what
// the system call takes; open's mode counts only with O_CREAT.
#ifndef FLTSIM_PLATFORM_POSIX_CALLS_H
#define FLTSIM_PLATFORM_POSIX_CALLS_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

namespace fltsim::platform {

struct PosixCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*writev)(int fd, const iovec* pieces, int count);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*fstat)(int fd, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  int (*lstat)(const char* path, struct stat* status);
  char* (*realpath)(const char* path, char* resolved);
  int (*flock)(int fd, int operation);
  int (*get_record_lock)(int fd, struct flock* probe);  // fcntl(F_GETLK)
  int (*dup)(int fd);
  int (*chmod)(const char* path, mode_t mode);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fallocate)(int fd, off_t length);  // returns an errno value, as posix_fallocate
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*link)(const char* from, const char* to);
  int (*mkdir)(const char* path, mode_t mode);
  ssize_t (*flistxattr)(int fd, char* names, size_t size);
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
};

// The calls in use. Starts as the real system calls.
PosixCalls& Calls();

// The real system calls, for a test to restore or to forward to.
const PosixCalls& RealCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_CALLS_H
