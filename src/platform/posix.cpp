// File services on POSIX systems.
//
// What the atomic save assumes of the system: rename() within one directory
// replaces the target in one step, so a reader sees the old file or the new
// one; data reaches the disk only after fsync(), and the rename itself only
// after the directory is synced. Nothing is renamed before the temporary
// file's bytes and permissions are complete and flushed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/piece_writers.h"
#include "platform/posix_calls.h"

namespace fltsim::platform {
namespace {

int OpenForWriting(const char* path) { return ::open(path, O_RDWR | O_CLOEXEC | O_NOCTTY); }
int Fallocate(int fd, off_t length) { return ::posix_fallocate(fd, 0, length); }

constexpr PosixSaveCalls kRealSaveCalls = {
    ::mkostemp, OpenForWriting, ::writev, ::fchmod, ::fchown,
    Fallocate,  ::ftruncate,    ::fsync,  ::close,  ::rename,
};
PosixSaveCalls save_calls = kRealSaveCalls;

Status ErrnoStatus(const std::string& what, int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::NotFound(what + ": no such file");
  return Status::IoError(what + ": " + std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  // Reached only where the result no longer matters (reading, or a write
  // that already failed), so the real call is used.
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership: the caller closes the descriptor.
  void Release() { fd_ = -1; }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return save_calls.close(fd) == 0;
  }

 private:
  int fd_;
};

// Writes all the bytes of `pieces` (at most kMaxWritevPieces), resuming
// after a short write; false with errno set when a write fails.
bool WriteAllOf(int fd, std::vector<iovec>* pieces) {
  iovec* next = pieces->data();
  iovec* end = next + pieces->size();
  while (next != end) {
    ssize_t written = save_calls.writev(fd, next, static_cast<int>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    for (auto left = static_cast<size_t>(written); left > 0;) {
      size_t taken = left < next->iov_len ? left : next->iov_len;
      next->iov_base = static_cast<char*>(next->iov_base) + taken;
      next->iov_len -= taken;
      left -= taken;
      if (next->iov_len == 0) ++next;
    }
    while (next != end && next->iov_len == 0) ++next;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::vector<iovec> one = {{const_cast<char*>(bytes.data()), bytes.size()}};
  return bytes.empty() || WriteAllOf(fd, &one);
}

bool WritePieces(int fd, const std::vector<std::string_view>& pieces) {
  return WriteInFewCalls(pieces, [fd](std::vector<iovec>* batch) { return WriteAllOf(fd, batch); });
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

bool ReadFrom(int fd, std::string* contents) {
  contents->clear();
  char buffer[64 * 1024];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 0) return true;
    contents->append(buffer, static_cast<size_t>(count));
  }
}

// Overwrites the file where it is. Used only where a rename would change what
// the file is; it cannot be atomic, so it does what it can to leave the old
// bytes whole when a step fails: the old contents are read first; the space
// the new contents need is reserved before any byte is overwritten, so that a
// full disk is found while the file is still intact; and when a later step
// fails all the same, the old contents are written back.
Status WriteInPlace(const std::string& target, const std::vector<std::string_view>& pieces) {
  FileDescriptor fd(save_calls.open_for_writing(target.c_str()));
  if (fd.get() < 0) return ErrnoStatus(target, errno);
  std::string original;
  if (!ReadFrom(fd.get(), &original)) return ErrnoStatus(target, errno);
  off_t size = 0;
  for (std::string_view piece : pieces) size += static_cast<off_t>(piece.size());
  if (size > static_cast<off_t>(original.size())) {
    // File systems that cannot reserve space say so; the write then finds out.
    int error = save_calls.fallocate(fd.get(), size);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
      // A reservation that failed part-way may have grown the file.
      (void)save_calls.ftruncate(fd.get(), static_cast<off_t>(original.size()));
      return ErrnoStatus(target, error);
    }
  }
  auto restore = [&](int error) {
    // Best effort: the error that made the write fail may make this fail too.
    if (::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), original)) {
      (void)save_calls.ftruncate(fd.get(), static_cast<off_t>(original.size()));
      (void)save_calls.fsync(fd.get());
    }
    return ErrnoStatus(target, error);
  };
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return ErrnoStatus(target, errno);
  if (!WritePieces(fd.get(), pieces)) return restore(errno);
  if (save_calls.ftruncate(fd.get(), size) != 0) return restore(errno);
  if (save_calls.fsync(fd.get()) != 0) return restore(errno);
  // The flush has reported the bytes safe, and the descriptor is gone even
  // when close complains: the new contents stand, and the call succeeded.
  (void)fd.Close();
  return Status::Ok();
}

// The temporary file of a save is ".<name>.fltsim-" and six characters,
// beside the file it replaces. A name so long that this would pass the
// system's limit for one name keeps only its start, followed by a hash of the
// whole name so that two such files never share their temporary names.
std::string TemporaryPrefixFor(const std::string& target) {
  constexpr std::string_view kMarker = ".fltsim-";
  constexpr size_t kRandomPart = 6;  // mkostemp's XXXXXX
  std::string name = BaseNameOf(target);
  if (1 + name.size() + kMarker.size() + kRandomPart > NAME_MAX) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char digest[10];
    std::snprintf(digest, sizeof digest, "~%08x", hash);
    name = name.substr(0, NAME_MAX - 1 - 9 - kMarker.size() - kRandomPart) + digest;
  }
  return "." + name + std::string(kMarker);
}

// Removes the temporary files that saves of `path` left when they were killed
// before their rename. Called only by the holder of the file's lock: every
// save happens under it, so no save of this file is under way elsewhere and
// each such file is a leftover.
void RemoveLeftoverTemporaryFiles(const char* path) {
  std::string target = ResolveTarget(path);
  std::string prefix = TemporaryPrefixFor(target);
  DIR* directory = ::opendir(DirectoryOf(target).c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    struct stat status {};
    if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      (void)::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
  }
  ::closedir(directory);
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

bool ClearReadOnly(const char* path) {
  if (path == nullptr) return false;
  struct stat status {};
  if (::stat(path, &status) != 0 || (status.st_mode & S_IWUSR) != 0) return false;
  // Only the owner's write bit is added; the file's times are not touched.
  return ::chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0;
}

void RestoreReadOnly(const char* path) {
  struct stat status {};
  if (path == nullptr || ::stat(path, &status) != 0) return;
  (void)::chmod(path, (status.st_mode & 07777) & ~static_cast<mode_t>(S_IWUSR));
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
  std::string temporary = directory + "/" + TemporaryPrefixFor(target) + "XXXXXX";
  int raw_fd = save_calls.mkostemp(temporary.data(), O_CLOEXEC);
  if (raw_fd < 0) {
    // A directory that this process cannot write: the file itself may be.
    // A path so near the system's length limit that the temporary file's
    // longer one passes it: the file itself can still be opened.
    if (exists && (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG)) {
      return WriteInPlace(target, pieces);
    }
    return ErrnoStatus(directory, errno);
  }
  FileDescriptor fd(raw_fd);
  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return ErrnoStatus(target, error);
  };

  mode_t mode = exists ? (status.st_mode & 07777) : DefaultFileMode();
  if (save_calls.fchmod(fd.get(), mode) != 0) return fail(errno);
  if (exists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
    if (save_calls.fchown(fd.get(), status.st_uid, status.st_gid) != 0) {
      // The new file could not belong to the old owner: keep the file's
      // identity and write it in place.
      ::unlink(temporary.c_str());
      return WriteInPlace(target, pieces);
    }
  }
  if (!WritePieces(fd.get(), pieces)) return fail(errno);
  if (save_calls.fsync(fd.get()) != 0) return fail(errno);
  if (!fd.Close()) return fail(errno);
  if (save_calls.rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return Status::Ok();
}

Status FileLock::Acquire(const char* path) {
  Release();
  using Clock = std::chrono::steady_clock;
  // Long enough to ride out another call's edit, short enough that a process
  // which keeps the file locked for good does not hang the host.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  for (;;) {
    FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return ErrnoStatus(path, errno);
    struct stat locked {};
    if (::fstat(fd.get(), &locked) != 0) return ErrnoStatus(path, errno);
    if (!S_ISREG(locked.st_mode)) {
      return Status::Unsupported(std::string(path) + ": not a regular file");
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      // Another writer may have renamed a new file over the path while this
      // one waited: the lock is then on a file nobody will read again.
      struct stat named {};
      if (::stat(path, &named) == 0 && named.st_dev == locked.st_dev &&
          named.st_ino == locked.st_ino) {
        handle_ = fd.get();
        fd.Release();
        RemoveLeftoverTemporaryFiles(path);
        return Status::Ok();
      }
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      return ErrnoStatus(path, errno);
    }
    if (Clock::now() >= deadline) {
      return Status::Busy(std::string(path) + ": in use by another process");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));  // closing the descriptor drops the lock
  handle_ = kNone;
}

PosixSaveCalls& SaveCalls() { return save_calls; }

const PosixSaveCalls& RealSaveCalls() { return kRealSaveCalls; }

}  // namespace fltsim::platform
