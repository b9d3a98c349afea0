// File services on POSIX systems.
//
// What the atomic save assumes of the system: rename() within one directory
// replaces the target in one step, so a reader sees the old file or the new
// one; data reaches the disk only after fsync(), and the rename itself only
// after the directory is synced. Nothing is renamed before the temporary
// file's bytes and permissions are complete and flushed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace fltsim::platform {
namespace {

Status ErrnoStatus(const std::string& what, int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(what + ": no such file");
  return Status::IoError(what + ": " + std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A document is many small pieces (a header, a body per section): gather
// them into large writes rather than one system call each.
bool WritePieces(int fd, const std::vector<std::string_view>& pieces) {
  constexpr size_t kBufferSize = size_t{256} * 1024;
  std::string buffer;
  buffer.reserve(kBufferSize);
  for (std::string_view piece : pieces) {
    if (buffer.size() + piece.size() > kBufferSize) {
      if (!WriteAll(fd, buffer)) return false;
      buffer.clear();
    }
    if (piece.size() >= kBufferSize) {
      if (!WriteAll(fd, piece)) return false;
    } else {
      buffer.append(piece);
    }
  }
  return WriteAll(fd, buffer);
}

// The file a save must replace: the target of a symbolic link, so that the
// link itself stays a link.
std::string ResolveTarget(const char* path) {
  struct stat link_status {};
  if (::lstat(path, &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
    if (char* resolved = ::realpath(path, nullptr)) {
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
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t DefaultFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Overwrites the file where it is. Used only where a rename would change what
// the file is; not atomic.
Status WriteInPlace(const std::string& target, const std::vector<std::string_view>& pieces) {
  FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return ErrnoStatus(target, errno);
  off_t size = 0;
  for (std::string_view piece : pieces) size += static_cast<off_t>(piece.size());
  if (!WritePieces(fd.get(), pieces) || ::ftruncate(fd.get(), size) != 0 ||
      ::fsync(fd.get()) != 0) {
    return ErrnoStatus(target, errno);
  }
  if (!fd.Close()) return ErrnoStatus(target, errno);
  return Status::Ok();
}

}  // namespace

bool CanOpenExclusively(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // Another process's lock of either kind means the file is in use.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd.get(), F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;
  return true;  // closing releases the probe lock
}

void ClearReadOnly(const char* path) {
  if (path == nullptr) return;
  struct stat status {};
  if (::stat(path, &status) != 0 || (status.st_mode & S_IWUSR) != 0) return;
  // Only the owner's write bit is added; the file's times are not touched.
  (void)::chmod(path, (status.st_mode & 07777) | S_IWUSR);
}

Status ReadWholeFile(const char* path, std::string* contents) {
  contents->clear();
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return ErrnoStatus(path, errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return ErrnoStatus(path, errno);
  // Devices and pipes have no end to read to.
  if (!S_ISREG(status.st_mode)) return Status::Unsupported(std::string(path) + ": not a regular file");
  contents->reserve(static_cast<size_t>(status.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus(path, errno);
    }
    if (count == 0) break;
    contents->append(buffer, static_cast<size_t>(count));
  }
  return Status::Ok();
}

Status ReplaceFileContents(const char* path, const std::vector<std::string_view>& pieces) {
  std::string target = ResolveTarget(path);
  struct stat status {};
  bool exists = ::stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return ErrnoStatus(target, errno);
  if (exists && !S_ISREG(status.st_mode)) return Status::Unsupported(target + ": not a regular file");
  // A rename would split the names of a file with several hard links.
  if (exists && status.st_nlink > 1) return WriteInPlace(target, pieces);

  std::string directory = DirectoryOf(target);
  std::string temporary = directory + "/." + BaseNameOf(target) + ".fltsim-XXXXXX";
  int raw_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (raw_fd < 0) {
    // A directory that this process cannot write: the file itself may be.
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(target, pieces);
    return ErrnoStatus(directory, errno);
  }
  FileDescriptor fd(raw_fd);
  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return ErrnoStatus(target, error);
  };

  mode_t mode = exists ? (status.st_mode & 07777) : DefaultFileMode();
  if (::fchmod(fd.get(), mode) != 0) return fail(errno);
  if (exists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
    if (::fchown(fd.get(), status.st_uid, status.st_gid) != 0) {
      // The new file could not belong to the old owner: keep the file's
      // identity and write it in place.
      ::unlink(temporary.c_str());
      return WriteInPlace(target, pieces);
    }
  }
  if (!WritePieces(fd.get(), pieces)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (!fd.Close()) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return Status::Ok();
}

}  // namespace fltsim::platform
