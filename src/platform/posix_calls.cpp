/*
 * Binds the table of file calls to the system's own functions and keeps two copies: a constant one
 * and a writable one that starts equal to it. Callers go through the writable copy, so replacing
 * an entry there redirects later calls, while the constant copy stays available for restoring it.
 */
#include "platform/posix_calls.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fltsim::platform {
namespace {

// The lambdas for open and fcntl give variadic functions the fixed signatures the table needs;
// fallocate also pins the offset to 0.
constexpr PosixCalls kRealCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .close = ::close,
    .read = ::read,
    .writev = ::writev,
    .lseek = ::lseek,
    .fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); },
    .stat = [](const char* path, struct stat* status) { return ::stat(path, status); },
    .lstat = [](const char* path, struct stat* status) { return ::lstat(path, status); },
    .realpath = [](const char* path, char* resolved) { return ::realpath(path, resolved); },
    .flock = ::flock,
    .get_record_lock = [](int fd, struct flock* probe) { return ::fcntl(fd, F_GETLK, probe); },
    .dup = ::dup,
    .chmod = ::chmod,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .fallocate = [](int fd, off_t length) { return ::posix_fallocate(fd, 0, length); },
    .ftruncate = ::ftruncate,
    .fsync = ::fsync,
    .rename = ::rename,
    .unlink = ::unlink,
    .link = ::link,
    .mkdir = ::mkdir,
    .flistxattr = ::flistxattr,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
};

// Read and written without a lock.
PosixCalls calls = kRealCalls;

}  // namespace

PosixCalls& Calls() { return calls; }

const PosixCalls& RealCalls() { return kRealCalls; }

}  // namespace fltsim::platform
