// The system calls through which the POSIX save path writes a file.
//
// They are reached through one table of function pointers so that tests can
// make any step of a save fail (a full disk in the middle of a write, a
// failed flush, a rename refused) and check that the original survives. The
// table is internal to the core: the shared library does not export it, and
// nothing but tests ever changes it.
#ifndef FLTSIM_PLATFORM_POSIX_CALLS_H
#define FLTSIM_PLATFORM_POSIX_CALLS_H

#include <sys/types.h>
#include <sys/uio.h>

namespace fltsim::platform {

struct PosixSaveCalls {
  int (*mkostemp)(char* name_template, int flags);
  int (*open_for_writing)(const char* path);  // the in-place write's open
  ssize_t (*writev)(int fd, const iovec* pieces, int count);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fallocate)(int fd, off_t length);  // returns an errno value, as posix_fallocate
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The calls in use. Starts as the real system calls.
PosixSaveCalls& SaveCalls();

// The real system calls, for a test to restore or to forward to.
const PosixSaveCalls& RealSaveCalls();

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_CALLS_H
