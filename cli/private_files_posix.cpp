#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "private_files.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

Status Failure(const std::string& what, int error) {
  std::string message = what + ": " + std::strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:  // a name that cannot be there (a side file of a name at NAME_MAX)
      return Status::NotFound(message);
    case EEXIST:
    case ENOTEMPTY:
      return Status::AlreadyExists(message);
    case EACCES:
    case EPERM:
    case EROFS:
      return Status::AccessDenied(message);
    case ENOSPC:
    case EDQUOT:
      return Status::DiskFull(message);
    default:
      return Status::IoError(message);
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // close() reports what a delayed write could not do.
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

Status WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Failure("cannot write " + what, written < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

std::string Octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode);
  return text;
}

// Why the file at `status` is not one fltsim made for this user, or "".
std::string NotOursBecause(const struct stat& status, unsigned mode) {
  if (status.st_uid != ::geteuid()) {
    return "belongs to uid " + std::to_string(status.st_uid) + ", not to this user (uid " +
           std::to_string(::geteuid()) + ")";
  }
  if ((status.st_mode & 07777) != mode) {
    return "has mode " + Octal(status.st_mode & 07777) + ", not " + Octal(mode);
  }
  return "";
}

// Opens the file at `path` when it is provably ours, for `flags`.
Status OpenPrivateFile(const fs::path& path, int flags, int* fd) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return Failure(path.string(), errno);
  if (S_ISLNK(named.st_mode)) return Status::Invalid("is a symbolic link");
  if (!S_ISREG(named.st_mode)) return Status::Invalid("is not a regular file");
  if (named.st_nlink != 1) {
    return Status::Invalid("has " + std::to_string(named.st_nlink) + " links, not one");
  }
  if (std::string why = NotOursBecause(named, 0600); !why.empty()) return Status::Invalid(why);
  // O_NONBLOCK: whatever replaced the file since the look cannot hold the open.
  int opened = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return Failure(path.string(), errno);
  struct stat held {};
  if (::fstat(opened, &held) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    ::close(opened);
    return Status::Invalid("was replaced while it was read");
  }
  *fd = opened;
  return Status::Ok();
}

}  // namespace

bool FolderIdentity(const fs::path& path, FolderId* id) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  *id = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  return true;
}

Status MakePrivateFolder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return Failure("cannot create " + path.string(), errno);
  // The umask may have taken bits away; the check expects exactly these.
  if (::chmod(path.c_str(), 0700) != 0) return Failure("cannot create " + path.string(), errno);
  return Status::Ok();
}

Status CheckPrivateFolder(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Failure(path.string(), errno);
  if (S_ISLNK(status.st_mode)) return Status::Invalid("is a symbolic link");
  if (!S_ISDIR(status.st_mode)) return Status::Invalid("is not a folder");
  if (std::string why = NotOursBecause(status, 0700); !why.empty()) return Status::Invalid(why);
  return Status::Ok();
}

Status CreatePrivateFile(const fs::path& path, std::string_view bytes) {
  const std::string what = path.string();
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return Failure("cannot create " + what, errno);
  Status written = ::fchmod(fd.get(), 0600) == 0 ? WriteAll(fd.get(), bytes, what)
                                                 : Failure("cannot create " + what, errno);
  if (written.ok() && ::fsync(fd.get()) != 0) written = Failure("cannot flush " + what, errno);
  if (fd.Close() != 0 && written.ok()) written = Failure("cannot write " + what, errno);
  if (!written.ok()) ::unlink(path.c_str());
  return written;
}

Status ReadPrivateFile(const fs::path& path, size_t max_bytes, std::string* bytes) {
  int opened = -1;
  if (Status open = OpenPrivateFile(path, O_RDONLY, &opened); !open.ok()) return open;
  Descriptor fd(opened);
  bytes->clear();
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure("cannot read " + path.string(), errno);
    if (got == 0) return Status::Ok();
    bytes->append(buffer, static_cast<size_t>(got));
    if (bytes->size() > max_bytes) return Status::Invalid("is larger than fltsim makes it");
  }
}

Status AppendToPrivateFile(const fs::path& path, std::string_view bytes) {
  int opened = -1;
  if (Status open = OpenPrivateFile(path, O_WRONLY | O_APPEND, &opened); !open.ok()) return open;
  Descriptor fd(opened);
  const std::string what = path.string();
  Status written = WriteAll(fd.get(), bytes, what);
  if (written.ok() && ::fsync(fd.get()) != 0) written = Failure("cannot flush " + what, errno);
  if (fd.Close() != 0 && written.ok()) written = Failure("cannot write " + what, errno);
  return written;
}

Status MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
  const std::string what = "cannot move " + from.string() + " to " + to.string();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Status::Ok();
  }
  if (errno != EINVAL && errno != ENOSYS) return Failure(what, errno);
  // A file system without the flag: look first. Only an empty folder made
  // at `to` in between could be replaced, and it would hold nothing.
  struct stat taken {};
  if (::lstat(to.c_str(), &taken) == 0) return Failure(what, EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure(what, errno);
  return Status::Ok();
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace fltsim::cli
