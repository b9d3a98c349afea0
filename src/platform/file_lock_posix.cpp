// The edit's hold on POSIX: an flock() on a descriptor of the file, which
// Read reads it through.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"

namespace fltsim::platform {
Status FileLock::Acquire(const char* path, Check check, Then /*then*/) {
  Release();
  read_state_ = FileState();
  warning_.clear();
  bool check_open = check == Check::kOpensExclusively;
  if (check_open && (path == nullptr || *path == '\0'))
    return Status::Invalid("no file path given");
  auto in_use = [&] { return Status::Busy(std::string(path) + ": in use by another process"); };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kLockWait;
  for (;;) {
    FileDescriptor fd(Calls().open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
    if (fd.get() < 0) return ErrnoStatus(path, errno);
    struct stat locked {};
    if (Calls().fstat(fd.get(), &locked) != 0) return ErrnoStatus(path, errno);
    if (!S_ISREG(locked.st_mode)) return NotRegularFile(path);
    // The open check is the hold's first step: the flock it probes with is
    // the hold. A record lock (fcntl), which fltsim never takes, is another
    // program's, which may keep the file for good.
    if (check_open) {
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      if (Calls().get_record_lock(fd.get(), &probe) != 0) return ErrnoStatus(path, errno);
      if (probe.l_type != F_UNLCK) return in_use();
    }
    if (Calls().flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      // Another writer may have renamed a new file over the path while this
      // one waited: the lock is then on a file nobody will read again.
      struct stat named {};
      if (Calls().stat(path, &named) == 0 && IdentityOf(named) == IdentityOf(locked)) {
        handle_ = fd.get();
        fd.Release();
        step_ = Step::kHeld;
        path_ = path;
        volume_ = static_cast<uint64_t>(locked.st_dev);
        index_ = static_cast<uint64_t>(locked.st_ino);
        size_ = static_cast<uint64_t>(locked.st_size);
        return Status::Ok();
      }
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      return ErrnoStatus(path, errno);
    }
    if (Clock::now() >= deadline) return in_use();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Status FileLock::Recover(Use use) {
  bool done = false;
  if (Status begun = BeginRecover(&done); !begun.ok() || done) return begun;
  std::string target = ResolveTarget(path_.c_str());
  (void)RemoveDeadTemporaryFile(TemporaryPathFor(target));
  if (Status recovered =
          RecoverFromJournal(target, {volume_, index_}, use == Use::kWrite, &warning_);
      !recovered.ok()) {
    return recovered;  // the lock stays held: the file is to be neither read nor written
  }
  step_ = Step::kRecovered;
  return Status::Ok();
}

Status FileLock::Read(std::string* contents) {
  if (Status begun = BeginRead(); !begun.ok()) return begun;
  // The descriptor stands at the file's start; the size is a hint.
  contents->clear();
  contents->reserve(static_cast<size_t>(size_));
  if (!ReadToEnd(static_cast<int>(handle_), contents)) return ErrnoStatus(path_.c_str(), errno);
  // After the read: what a later save checks the file against.
  struct stat read {};
  if (Calls().fstat(static_cast<int>(handle_), &read) == 0 &&
      static_cast<uint64_t>(read.st_size) == contents->size()) {
    read_state_ = StateOf(read);
  }
  return Status::Ok();
}

bool FileLock::MakeWritable(const char* path) {
  if (handle_ == kNone) return ClearReadOnly(path);
  int fd = static_cast<int>(handle_);
  struct stat before {};
  if (Calls().fstat(fd, &before) != 0 || (before.st_mode & S_IWUSR) != 0) return false;
  // Only the owner's write bit is added; the file's times are not touched.
  if (Calls().fchmod(fd, (before.st_mode & 07777) | S_IWUSR) != 0) return false;
  // Only the change time moved, with the mode; a state that did not match
  // the file before stays as it was, and fails the save's check.
  struct stat after {};
  if (read_state_.known && read_state_ == StateOf(before) && Calls().fstat(fd, &after) == 0) {
    read_state_ = StateOf(after);
  }
  return true;
}

void FileLock::Release() {
  step_ = Step::kNone;
  if (handle_ == kNone) return;
  (void)Calls().close(static_cast<int>(handle_));  // which drops the lock
  handle_ = kNone;
}

}  // namespace fltsim::platform
