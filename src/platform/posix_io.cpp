/*
 * Turns raw descriptor calls into whole-file operations, and errno values into Status. Overwrite
 * builds on WriteAll, then cuts the file to length and flushes it; SyncDirectory leaves closing to
 * FileDescriptor. Functions that return bool or a descriptor leave the reason in errno, so a
 * caller must read it before another call changes it.
 */
#include "platform/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_calls.h"

namespace fltsim::platform {

Status ErrnoStatus(const std::string& what, int error) {
  std::string reason = what + ": " + std::strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(what + ": no such file");
    case EISDIR:
      return Status::Unsupported(what + ": not a regular file");
    case EACCES:
    case EPERM:
    case EROFS:
      return Status::AccessDenied(reason);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Status::DiskFull(reason);
    case ENAMETOOLONG:
      return Status::Invalid(reason);
    default:
      return Status::IoError(reason);
  }
}

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) (void)Calls().close(fd_);
  fd_ = fd;
}

bool FileDescriptor::Close() {
  int fd = fd_;
  // Cleared before the close, so that the destructor cannot close the same number again after
  // another open has reused it.
  fd_ = -1;
  return Calls().close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  constexpr size_t kMaxWrite = size_t{1} << 20;
  while (!bytes.empty()) {
    iovec piece = {const_cast<char*>(bytes.data()), std::min(bytes.size(), kMaxWrite)};
    ssize_t written = Calls().writev(fd, &piece, 1);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress and no errno: trying again could loop forever, so it is reported as a full disk.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool Overwrite(int fd, std::string_view bytes) {
  // The cut follows the write: with 10 old bytes and 4 new ones, the write covers the first 4 and
  // ftruncate drops the other 6. The flush comes last, to cover the new length too.
  return Calls().lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes) &&
         Calls().ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && Calls().fsync(fd) == 0;
}

int CreateNew(const std::string& path, mode_t mode) {
  return Calls().open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      mode);
}

bool ReadToEnd(int fd, std::string* contents) {
  // Straight into the string, as far as its capacity goes (callers reserve
  // the file's size): one call for a whole file and no copy through a
  // buffer. Once it is full, a small read tells the end from a file that
  // grew since, without growing the string for nothing.
  contents->clear();
  contents->resize(contents->capacity());
  size_t filled = 0;
  char probe[4096];
  for (;;) {
    bool full = filled == contents->size();
    char* into = full ? probe : contents->data() + filled;
    size_t room = full ? sizeof probe : contents->size() - filled;
    ssize_t count = Calls().read(fd, into, room);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      contents->resize(filled);
      return count == 0;
    }
    // With capacity 100 and a file of 150 bytes, full reads put 100 in the string and 50 in the
    // probe; the append grows the string, and its spare capacity becomes room for the next read.
    if (full) {
      contents->resize(filled);
      contents->append(probe, static_cast<size_t>(count));
      filled = contents->size();
      contents->resize(contents->capacity());
    } else {
      filled += static_cast<size_t>(count);
    }
  }
}

bool SyncDirectory(const std::string& directory) {
  FileDescriptor dir(Calls().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  return dir.get() >= 0 && Calls().fsync(dir.get()) == 0;
}

std::string ResolveTarget(const char* path) {
  struct stat link_status {};
  if (Calls().lstat(path, &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
    // Given a null buffer, realpath allocates the result, hence the free. A dangling link does not
    // resolve, and the path is returned as given.
    if (char* resolved = Calls().realpath(path, nullptr)) {
      std::string target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the substring would be empty, which names no directory.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace fltsim::platform
