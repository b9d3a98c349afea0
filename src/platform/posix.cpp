// File services on POSIX systems.
//
// What the atomic save assumes: rename() within one directory replaces the
// target in one step, so a reader sees the old file or the new one; data
// lasts only after fsync(), and a directory entry only after its directory
// is synced. Nothing is renamed before the temporary file's bytes,
// permissions and extended attributes are complete and flushed. Where the
// save writes in place instead, the old bytes are first flushed to a journal
// (posix_journal.cpp), by which the next call undoes a kill part-way.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"

namespace fltsim::platform {
namespace {

// No descriptor leaks into a child process; no terminal becomes ours.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

mode_t DefaultFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Fills `out` through `get(buffer, size)`, which is as the *xattr calls;
// asks again when the value grew between the two calls.
template <typename Get>
bool FetchWhole(const Get& get, std::string* out) {
  for (;;) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    out->resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t got = get(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Copies every extended attribute (user.*, ACLs, security labels) of the
// open file `from` to `to`; false when one could not be read or set. A file
// system without them has none to copy.
bool CopyExtendedAttributes(int from, int to) {
  const PosixCalls& calls = Calls();
  std::string names;
  if (!FetchWhole([&](char* buffer, size_t size) { return calls.flistxattr(from, buffer, size); },
                  &names)) {
    return errno == ENOTSUP;
  }
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    if (!FetchWhole(
            [&](char* buffer, size_t size) { return calls.fgetxattr(from, name, buffer, size); },
            &value)) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    if (calls.fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// Gives the new file what the old one had beyond its bytes: permissions,
// owner and extended attributes. False (errno set) when the save must fail;
// `*in_place` set when the new file cannot be what the old one was.
bool MatchOriginal(const std::string& target, const struct stat* original, int fd, bool* in_place) {
  mode_t mode = original != nullptr ? (original->st_mode & 07777) : DefaultFileMode();
  if (Calls().fchmod(fd, mode) != 0) return false;
  if (original == nullptr) return true;
  if (original->st_uid != ::geteuid() || original->st_gid != ::getegid()) {
    if (Calls().fchown(fd, original->st_uid, original->st_gid) != 0) {
      *in_place = true;  // the new file could not belong to the old owner
      return true;
    }
  }
  // After the owner: a change of owner may drop some attributes again.
  FileDescriptor source(Calls().open(target.c_str(), O_RDONLY | O_NONBLOCK | kOpenFlags, 0));
  if (source.get() < 0 || !CopyExtendedAttributes(source.get(), fd)) *in_place = true;
  return true;
}

}  // namespace

Status CheckOpensExclusively(const char* path) {
  // The hold's own first steps; the hold is released at once.
  return FileLock().Acquire(path, FileLock::Check::kOpensExclusively);
}

bool ClearReadOnly(const char* path) {
  if (path == nullptr) return false;
  struct stat status {};
  if (Calls().stat(path, &status) != 0 || (status.st_mode & S_IWUSR) != 0) return false;
  // Only the owner's write bit is added; the file's times are not touched.
  return Calls().chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0;
}

void RestoreReadOnly(const char* path) {
  struct stat status {};
  if (path == nullptr || Calls().stat(path, &status) != 0) return;
  (void)Calls().chmod(path, (status.st_mode & 07777) & ~static_cast<mode_t>(S_IWUSR));
}

Status ReadWholeFile(const char* path, std::string* contents) {
  contents->clear();
  FileDescriptor fd(Calls().open(path, O_RDONLY | O_NONBLOCK | kOpenFlags, 0));
  if (fd.get() < 0) return ErrnoStatus(path, errno);
  struct stat status {};
  if (Calls().fstat(fd.get(), &status) != 0) return ErrnoStatus(path, errno);
  // Devices and pipes have no end to read to.
  if (!S_ISREG(status.st_mode)) return NotRegularFile(path);
  contents->reserve(static_cast<size_t>(status.st_size));
  if (!ReadToEnd(fd.get(), contents)) return ErrnoStatus(path, errno);
  return Status::Ok();
}

Status ReplaceFileContents(const char* path, std::string_view bytes, const FileState* expected) {
  std::string target = ResolveTarget(path);
  struct stat status {};
  bool exists = Calls().stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return ErrnoStatus(target, errno);
  if (exists && !S_ISREG(status.st_mode)) return NotRegularFile(target);
  // A rename would split the names of a file with several hard links.
  if (exists && status.st_nlink > 1) return WriteInPlace(target, bytes, expected);

  std::string temporary = TemporaryPathFor(target);
  std::optional<TemporaryFile> made(std::in_place, temporary, 0600);
  if (made->fd() < 0 && errno == EEXIST) {
    // Something fltsim cannot prove its own (a power loss may have taken a
    // killed save's record) stays; this save takes a name of its own.
    temporary += "-" + std::to_string(::getpid());
    made.emplace(temporary, 0600);
  }
  TemporaryFile& file = *made;
  if (file.fd() < 0) {
    // A directory this process cannot write, or a path so long that the
    // temporary file's passes the limit: the file itself may still be.
    if (exists && (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG)) {
      return WriteInPlace(target, bytes, expected);
    }
    if (errno == EEXIST) {
      return Status::IoError(
          target + ": cannot save it: " + temporary +
          " is in the way (not written by fltsim, or another save is under way)");
    }
    return ErrnoStatus(DirectoryOf(target), errno);
  }
  auto fail = [&](int error) {
    (void)Calls().unlink(temporary.c_str());
    return ErrnoStatus(target, error);
  };

  bool in_place = false;
  if (!MatchOriginal(target, exists ? &status : nullptr, file.fd(), &in_place)) return fail(errno);
  if (in_place) {
    (void)Calls().unlink(temporary.c_str());
    return WriteInPlace(target, bytes, expected);
  }
  if (!WriteAll(file.fd(), bytes)) return fail(errno);
  if (Calls().fsync(file.fd()) != 0) return fail(errno);
  if (!file.CloseData()) return fail(errno);
  // As late as it can be: a program that does not take fltsim's hold may
  // have written the file since it was read. (One that writes between this
  // look and the rename is not seen; only its taking the hold closes that.)
  if (expected != nullptr && expected->known) {
    struct stat now {};
    if (Calls().stat(target.c_str(), &now) != 0 || *expected != StateOf(now)) {
      (void)Calls().unlink(temporary.c_str());
      return ChangedMeanwhile(target);
    }
  }
  if (Calls().rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  (void)SyncDirectory(DirectoryOf(target));
  return Status::Ok();
}

// The backup a host keeps before an edit: the temporary file, filled and
// flushed, gets the name `path` by link(), which fails on any name there
// and follows no link, so nothing that stands there is touched.
Status CreateNewFile(const char* path, std::string_view bytes, const char* original) {
  struct stat status {};
  if (Calls().stat(original, &status) != 0) return ErrnoStatus(original, errno);
  auto write_and_link = [&](const std::string& temporary) {
    TemporaryFile file(temporary, S_IRUSR | S_IWUSR);
    if (file.fd() < 0) return ErrnoStatus(temporary, errno);
    auto fail = [&](const std::string& what, int error) {
      (void)Calls().unlink(temporary.c_str());
      errno = error;  // the caller tells a link across file systems by it
      return error == EEXIST && what == path
                 ? Status::AlreadyExists(std::string(path) + ": already exists")
                 : ErrnoStatus(what, error);
    };
    if (!WriteAll(file.fd(), bytes) || Calls().fchmod(file.fd(), status.st_mode & 07777) != 0 ||
        Calls().fsync(file.fd()) != 0 || !file.CloseData()) {
      return fail(temporary, errno);
    }
    if (Calls().link(temporary.c_str(), path) != 0) return fail(path, errno);
    (void)Calls().unlink(temporary.c_str());
    (void)SyncDirectory(DirectoryOf(path));
    return Status::Ok();
  };
  Status created = write_and_link(TemporaryPathFor(ResolveTarget(original)));
  // The original is a link into another file system: the copy is filled
  // beside its own name instead, where its next backup clears a leftover.
  if (!created.ok() && errno == EXDEV) created = write_and_link(TemporaryPathFor(path));
  return created;
}

}  // namespace fltsim::platform
