#include "platform/posix_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/journal_format.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"
#include "platform/posix_side_files.h"

namespace fltsim::platform {
namespace {

// A directory where this process may not create the journal.
bool CannotCreateThere(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

Status WriteBack(const std::string& target, const struct stat& file, std::string_view old_bytes,
                 const std::string& journal) {
  auto failed = [&](int error) {
    return Status::IoError(target + ": cannot write back its old contents from " + journal +
                           " (a save of it was cut short): " + std::strerror(error));
  };
  FileDescriptor fd(Calls().open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) return failed(errno);
  struct stat opened {};
  if (Calls().fstat(fd.get(), &opened) != 0) return failed(errno);
  if (opened.st_dev != file.st_dev || opened.st_ino != file.st_ino) return failed(ESTALE);
  if (Calls().lseek(fd.get(), 0, SEEK_SET) != 0 || !WriteAll(fd.get(), old_bytes) ||
      Calls().ftruncate(fd.get(), static_cast<off_t>(old_bytes.size())) != 0 ||
      Calls().fsync(fd.get()) != 0) {
    return failed(errno);
  }
  (void)fd.Close();
  return Status::Ok();
}

// Applies or clears the journal at `path`, if there is one. `by_inode`: the
// per-user journal, whose name says nothing of the path it belongs to.
Status Recover(const std::string& path, const std::string& target, const struct stat& file,
               bool by_inode) {
  FileDescriptor fd(
      Calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) return Status::Ok();  // none (or a link: not ours)
  struct stat status {};
  std::string bytes;
  if (Calls().fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Status::Ok();
  if (!ReadToEnd(fd.get(), &bytes)) return ErrnoStatus(path, errno);
  JournalContents journal = InspectJournal(bytes);
  if (journal.state == JournalState::kForeign) return Status::Ok();
  // A journal of another file (this one was replaced since, or its inode
  // number was reused) must not be applied to this one. The per-user one
  // must say whose it is; one beside the file is named after it.
  const JournalOwner& owner = journal.owner;
  bool belongs = journal.has_owner
                     ? owner.device == static_cast<uint64_t>(file.st_dev) &&
                           owner.inode == static_cast<uint64_t>(file.st_ino) &&
                           (!by_inode || owner.path == target)
                     : !by_inode;
  if (journal.state == JournalState::kComplete && belongs) {
    if (Status restored = WriteBack(target, file, journal.old_bytes, path); !restored.ok()) {
      return restored;
    }
  }
  // Written back, cut short before the target was touched, or stale. One
  // that stays is applied again by the next call, which changes nothing.
  (void)RemoveJournal(path);
  return Status::Ok();
}

}  // namespace

Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string* journal) {
  std::string path = JournalPathFor(target);
  FileDescriptor fd(CreateNew(path, 0600));
  if (fd.get() < 0 && CannotCreateThere(errno)) {
    path = FallbackJournalPath(file.st_dev, file.st_ino);
    if (path.empty()) {
      return Status::IoError(target + ": cannot keep a journal for writing it in place: " +
                             DirectoryOf(target) +
                             " is not writable, and neither XDG_STATE_HOME nor HOME is set");
    }
    if (!MakeFallbackJournalDirectory()) return ErrnoStatus(DirectoryOf(path), errno);
    fd.Reset(CreateNew(path, 0600));
  }
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      return Status::IoError(target + ": cannot write it in place: " + path +
                             " is in the way (not written by fltsim, or another save is under way)");
    }
    return ErrnoStatus(path, errno);
  }
  auto fail = [&](int error) {
    (void)Calls().unlink(path.c_str());
    return ErrnoStatus(path, error);
  };
  JournalOwner owner{static_cast<uint64_t>(file.st_dev), static_cast<uint64_t>(file.st_ino), target};
  const std::string header = JournalHeader(original, &owner);
  const std::vector<std::string_view> pieces = {header, original};
  if (!WritePieces(fd.get(), SourceOf(pieces))) return fail(errno);
  if (Calls().fsync(fd.get()) != 0) return fail(errno);
  (void)fd.Close();  // flushed: a complaint from close loses nothing
  if (!SyncDirectory(DirectoryOf(path))) return fail(errno);
  *journal = path;
  return Status::Ok();
}

bool RemoveJournal(const std::string& journal) {
  if (Calls().unlink(journal.c_str()) != 0) return false;
  SyncDirectoryBestEffort(DirectoryOf(journal));
  return true;
}

Status RecoverFromJournal(const std::string& target, const struct stat& file) {
  if (Status beside = Recover(JournalPathFor(target), target, file, false); !beside.ok()) {
    return beside;
  }
  std::string fallback = FallbackJournalPath(file.st_dev, file.st_ino);
  return fallback.empty() ? Status::Ok() : Recover(fallback, target, file, true);
}

}  // namespace fltsim::platform
