// The in-place save and its journal, on POSIX (journal_format.h).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/journal_format.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"

namespace fltsim::platform {
namespace {

// Writes and flushes the journal, and the directory entry that names it,
// before the target is touched; on failure nothing is left.
Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string_view replacement, std::string* journal) {
  std::string state;
  if (Status opened = OpenStateDirectory(&state); !opened.ok()) {
    if (opened.code() != Status::Code::kNotFound) return opened;
    return Status::IoError(target +
                           ": cannot keep a journal for writing it in place: " + opened.message());
  }
  std::string path = JournalPathIn(state, IdentityOf(file));
  FileDescriptor fd(CreateNew(path, 0600));
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      return Status::IoError(target + ": cannot write it in place: " + path +
                             " is in the way (a journal that was left alone)");
    }
    return ErrnoStatus(path, errno);
  }
  auto fail = [&](int error) {
    (void)Calls().unlink(path.c_str());
    return ErrnoStatus(path, error);
  };
  const std::string header = JournalHeader({IdentityOf(file), target, original, replacement});
  if (!WriteAll(fd.get(), header) || !WriteAll(fd.get(), original) ||
      !WriteAll(fd.get(), replacement) || Calls().fsync(fd.get()) != 0) {
    return fail(errno);
  }
  (void)fd.Close();  // flushed: a complaint from close loses nothing
  if (!SyncDirectory(state)) return fail(errno);
  *journal = path;
  return Status::Ok();
}

// The commit; false, errno set, when the journal stays.
bool RemoveJournal(const std::string& journal) {
  if (Calls().unlink(journal.c_str()) != 0) return false;
  (void)SyncDirectory(DirectoryOf(journal));
  return true;
}

}  // namespace

// Overwrites the file where it is, where a rename would change what the
// file is. The bytes are journaled first; the new size is reserved before
// any byte changes, so that a full disk is found while the file is intact;
// a later step that fails writes the old bytes back at once (and if that
// fails too, the journal does at the next call).
Status WriteInPlace(const std::string& target, std::string_view replacement,
                    const FileState* expected) {
  FileDescriptor fd(Calls().open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) return ErrnoStatus(target, errno);
  struct stat file {};
  if (Calls().fstat(fd.get(), &file) != 0) return ErrnoStatus(target, errno);
  if (expected != nullptr && expected->known && *expected != StateOf(file)) {
    return ChangedMeanwhile(target);
  }
  std::string original;
  if (!ReadToEnd(fd.get(), &original)) return ErrnoStatus(target, errno);
  const off_t size = static_cast<off_t>(replacement.size());
  std::string journal;
  if (Status journaled = WriteJournal(target, file, original, replacement, &journal);
      !journaled.ok()) {
    return journaled;
  }
  // Best effort, as the error that made the write fail may strike again;
  // the journal goes only once the old bytes are flushed.
  auto restore = [&](int error) {
    if (Overwrite(fd.get(), original)) (void)RemoveJournal(journal);
    return ErrnoStatus(target, error);
  };
  if (size > static_cast<off_t>(original.size())) {
    // A file system that cannot reserve says so, and the write finds out; a
    // reservation that failed part-way may have grown the file.
    int error = Calls().fallocate(fd.get(), size);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) return restore(error);
  }
  if (!Overwrite(fd.get(), replacement)) return restore(errno);
  // The commit: a journal that stays would take the file back to its old
  // bytes at the next call, so this call must then have failed.
  if (!RemoveJournal(journal)) return restore(errno);
  (void)fd.Close();  // the flush reported the bytes safe
  return Status::Ok();
}

Status RecoverFromJournal(const std::string& target, const FileIdentity& file, bool for_writing,
                          std::string* warning) {
  std::string state;
  // No private state directory: no journal of this user's can be there.
  if (!FindStateDirectory(&state).ok()) return Status::Ok();
  const std::string path = JournalPathIn(state, file);
  FileDescriptor fd(
      Calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) {
    if (errno == ENOENT) return Status::Ok();  // the rule: there is none
    return LeftAlone(target + ": " + path + " cannot be read as fltsim's journal (" +
                         std::strerror(errno) + "): left alone",
                     for_writing, warning);
  }
  struct stat status {};
  if (Calls().fstat(fd.get(), &status) != 0) return ErrnoStatus(path, errno);
  // Recovery is never a way in: only a file this user made as fltsim makes
  // its own (regular, mode 0600, one name) is trusted.
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
      (status.st_mode & 07777) != 0600 || status.st_nlink != 1) {
    return LeftAlone(target + ": " + path +
                         " is not a journal fltsim wrote for this user (its owner, mode or links "
                         "differ): left alone",
                     for_writing, warning);
  }
  std::string bytes;
  if (!ReadToEnd(fd.get(), &bytes)) return ErrnoStatus(path, errno);
  FileDescriptor written(-1);
  auto read_target = [&](std::string* current) {
    written.Reset(Calls().open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0));
    if (written.get() < 0) return ErrnoStatus(target, errno);
    struct stat opened {};
    if (Calls().fstat(written.get(), &opened) != 0) return ErrnoStatus(target, errno);
    if (IdentityOf(opened) != file) return ErrnoStatus(target, ESTALE);
    if (!ReadToEnd(written.get(), current)) return ErrnoStatus(target, errno);
    return Status::Ok();
  };
  auto write_back = [&](std::string_view old_bytes) {
    if (!Overwrite(written.get(), old_bytes)) {
      return Status::IoError(target + ": cannot write back its old contents from " + path +
                             " (a save of it was cut short): " + std::strerror(errno));
    }
    return Status::Ok();
  };
  auto remove_journal = [&] {
    written.Reset(-1);
    (void)RemoveJournal(path);
  };
  return ApplyJournal(bytes, {target, path, for_writing, warning, [&] { return file; }, read_target,
                              write_back, remove_journal});
}

}  // namespace fltsim::platform
