// File services on POSIX systems.
//
// What the atomic save assumes of the system: rename() within one directory
// replaces the target in one step, so a reader sees the old file or the new
// one; data reaches the disk only after fsync(), and a new, renamed or
// removed directory entry only after the directory is synced. Nothing is
// renamed before the temporary file's bytes, permissions and extended
// attributes are complete and flushed.
//
// Where the save writes in place instead, the old bytes are first flushed to
// a journal (posix_journal.h), so that a writer killed part-way leaves
// something the next call can undo.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"
#include "platform/posix_journal.h"
#include "platform/posix_side_files.h"
#include "platform/posix_xattrs.h"

namespace fltsim::platform {
namespace {

// Flags of every open: no descriptor leaks into a child process, and a
// terminal never becomes this process's.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

mode_t DefaultFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The failure of a save whose file another program changed after the edit
// read it.
Status ChangedMeanwhile(const std::string& target) {
  return Status::Busy(target +
                      ": changed by another program while fltsim was editing it; nothing was "
                      "written, so that its change stays: try again");
}

bool StillAsRead(const FileState* expected, const struct stat& now) {
  return expected == nullptr || !expected->known || *expected == StateOf(now);
}

// Overwrites the file where it is. Used only where a rename would change what
// the file is. The old and new bytes are journaled before any byte is
// overwritten; the space the new contents need is reserved first, so that a
// full disk is found while the file is still intact; and when a later step
// fails all the same, the old contents are written back at once (the
// journal does it if that fails too, at the next call).
Status WriteInPlace(const std::string& target, std::string_view replacement,
                    const FileState* expected) {
  FileDescriptor fd(Calls().open(target.c_str(), O_RDWR | kOpenFlags, 0));
  if (fd.get() < 0) return ErrnoStatus(target, errno);
  struct stat file {};
  if (Calls().fstat(fd.get(), &file) != 0) return ErrnoStatus(target, errno);
  if (!StillAsRead(expected, file)) return ChangedMeanwhile(target);
  std::string original;
  if (!ReadToEnd(fd.get(), &original)) return ErrnoStatus(target, errno);
  const off_t size = static_cast<off_t>(replacement.size());
  std::string journal;
  if (Status journaled = WriteJournal(target, file, original, replacement, &journal);
      !journaled.ok()) {
    return journaled;
  }
  // Puts the old bytes back; the journal goes only once they are flushed.
  auto restore = [&](int error) {
    // Best effort: the error that made the write fail may make this fail too.
    if (Calls().lseek(fd.get(), 0, SEEK_SET) == 0 && WriteAll(fd.get(), original) &&
        Calls().ftruncate(fd.get(), static_cast<off_t>(original.size())) == 0 &&
        Calls().fsync(fd.get()) == 0) {
      (void)RemoveJournal(journal);
    }
    return ErrnoStatus(target, error);
  };
  if (size > static_cast<off_t>(original.size())) {
    // File systems that cannot reserve space say so; the write then finds out.
    int error = Calls().fallocate(fd.get(), size);
    // A reservation that failed part-way may have grown the file.
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) return restore(error);
  }
  if (Calls().lseek(fd.get(), 0, SEEK_SET) != 0) return restore(errno);
  if (!WriteAll(fd.get(), replacement)) return restore(errno);
  if (Calls().ftruncate(fd.get(), size) != 0) return restore(errno);
  if (Calls().fsync(fd.get()) != 0) return restore(errno);
  // The commit: a journal that stays would take the file back to its old
  // bytes at the next call, so this call must then have failed.
  if (!RemoveJournal(journal)) return restore(errno);
  // The flush has reported the bytes safe, and the descriptor is gone even
  // when close complains: the new contents stand, and the call succeeded.
  (void)fd.Close();
  return Status::Ok();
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
  if (path == nullptr || *path == '\0') return Status::Invalid("no file path given");
  auto in_use = [&] { return Status::Busy(std::string(path) + ": in use by another process"); };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kLockWait;
  for (;;) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    FileDescriptor fd(Calls().open(path, O_RDONLY | O_NONBLOCK | kOpenFlags, 0));
    if (fd.get() < 0) return ErrnoStatus(path, errno);
    struct stat status {};
    if (Calls().fstat(fd.get(), &status) != 0) return ErrnoStatus(path, errno);
    if (!S_ISREG(status.st_mode)) return Status::Unsupported(std::string(path) + ": not a regular file");
    if (Status unlocked = CheckNoRecordLock(fd.get(), path); !unlocked.ok()) return unlocked;
    if (Calls().flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return Status::Ok();  // closing releases it
    if (errno != EWOULDBLOCK && errno != EINTR) return ErrnoStatus(path, errno);
    // Held (by another call's edit, as a rule): wait for it, then look
    // again at whatever file the path names by then.
    if (Clock::now() >= deadline) return in_use();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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
  if (!S_ISREG(status.st_mode)) return Status::Unsupported(std::string(path) + ": not a regular file");
  contents->reserve(static_cast<size_t>(status.st_size));
  if (!ReadToEnd(fd.get(), contents)) return ErrnoStatus(path, errno);
  return Status::Ok();
}

Status ReplaceFileContents(const char* path, std::string_view bytes, const FileState* expected) {
  std::string target = ResolveTarget(path);
  struct stat status {};
  bool exists = Calls().stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return ErrnoStatus(target, errno);
  if (exists && !S_ISREG(status.st_mode)) return Status::Unsupported(target + ": not a regular file");
  // A rename would split the names of a file with several hard links.
  if (exists && status.st_nlink > 1) return WriteInPlace(target, bytes, expected);

  std::string temporary = TemporaryPathFor(target);
  std::optional<TemporaryFile> made(std::in_place, temporary, 0600);
  if (made->fd() < 0 && errno == EEXIST) {
    // Something that fltsim cannot prove its own stands at the name (a
    // power loss may have taken a killed save's record): it stays, and this
    // save takes a name of its own process beside it.
    temporary += "-" + std::to_string(::getpid());
    made.emplace(temporary, 0600);
  }
  TemporaryFile& file = *made;
  if (file.fd() < 0) {
    // A directory that this process cannot write: the file itself may be.
    // A path so near the system's length limit that the temporary file's
    // longer one passes it: the file itself can still be opened.
    if (exists && (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG)) {
      return WriteInPlace(target, bytes, expected);
    }
    if (errno == EEXIST) {
      return Status::IoError(target + ": cannot save it: " + temporary +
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
  // look and the rename is not seen: nothing short of its taking the hold
  // closes that gap.)
  if (expected != nullptr && expected->known) {
    struct stat now {};
    if (Calls().stat(target.c_str(), &now) != 0 || !StillAsRead(expected, now)) {
      (void)Calls().unlink(temporary.c_str());
      return ChangedMeanwhile(target);
    }
  }
  if (Calls().rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  // Make the rename itself durable.
  SyncDirectoryBestEffort(DirectoryOf(target));
  return Status::Ok();
}

}  // namespace fltsim::platform
