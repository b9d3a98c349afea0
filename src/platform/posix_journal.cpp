#include "platform/posix_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/journal_format.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"
#include "platform/posix_side_files.h"

namespace fltsim::platform {
namespace {

// Writes the old bytes back over the target and flushes them.
Status WriteBack(int fd, const std::string& target, std::string_view old_bytes,
                 const std::string& journal) {
  if (Calls().lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, old_bytes) ||
      Calls().ftruncate(fd, static_cast<off_t>(old_bytes.size())) != 0 || Calls().fsync(fd) != 0) {
    return Status::IoError(target + ": cannot write back its old contents from " + journal +
                           " (a save of it was cut short): " + std::strerror(errno));
  }
  return Status::Ok();
}

// A journal that recovery leaves alone: the failure of a writing call, a
// warning for a reading one.
Status LeftAlone(std::string why, bool for_writing, std::string* warning) {
  if (for_writing) return Status::RefusedFile(std::move(why) + "; nothing was written");
  *warning = std::move(why) + "; the file is read as it is";
  return Status::Ok();
}

}  // namespace

Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string_view replacement, std::string* journal) {
  std::string state;
  if (Status opened = OpenStateDirectory(&state); !opened.ok()) {
    return Status(opened.code() == Status::Code::kNotFound
                      ? Status::IoError(target + ": cannot keep a journal for writing it in place: " +
                                        opened.message())
                      : opened);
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
  JournalRecord record{IdentityOf(file), target, original, replacement};
  const std::string header = JournalHeader(record);
  if (!WriteAll(fd.get(), header) || !WriteAll(fd.get(), original) ||
      !WriteAll(fd.get(), replacement)) {
    return fail(errno);
  }
  if (Calls().fsync(fd.get()) != 0) return fail(errno);
  (void)fd.Close();  // flushed: a complaint from close loses nothing
  if (!SyncDirectory(state)) return fail(errno);
  *journal = path;
  return Status::Ok();
}

bool RemoveJournal(const std::string& journal) {
  if (Calls().unlink(journal.c_str()) != 0) return false;
  SyncDirectoryBestEffort(DirectoryOf(journal));
  return true;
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
  if (!IsPrivateFileOfOurs(status)) {
    return LeftAlone(target + ": " + path +
                         " is not a journal fltsim wrote for this user (its owner, mode or links "
                         "differ): left alone",
                     for_writing, warning);
  }
  std::string bytes;
  if (!ReadToEnd(fd.get(), &bytes)) return ErrnoStatus(path, errno);
  JournalContents journal = InspectJournal(bytes);
  switch (journal.state) {
    case JournalState::kForeign:
      return LeftAlone(target + ": " + path + " is not a journal this version of fltsim reads: left alone",
                       for_writing, warning);
    case JournalState::kIncomplete:
      // The writer died while writing it, before the file was touched.
      (void)RemoveJournal(path);
      return Status::Ok();
    case JournalState::kComplete:
      break;
  }
  if (journal.record.file != file) {
    return LeftAlone(target + ": " + path + " is the journal of another file: left alone",
                     for_writing, warning);
  }
  FileDescriptor written(Calls().open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0));
  if (written.get() < 0) return ErrnoStatus(target, errno);
  struct stat opened {};
  if (Calls().fstat(written.get(), &opened) != 0) return ErrnoStatus(target, errno);
  if (IdentityOf(opened) != file) return ErrnoStatus(target, ESTALE);
  std::string current;
  if (!ReadToEnd(written.get(), &current)) return ErrnoStatus(target, errno);
  switch (JudgeRollback(journal.record, current)) {
    case Rollback::kChangedSince:
      return LeftAlone(target + ": a save of it by fltsim was cut short, and the file was changed "
                           "since; its bytes from before that save are kept in " + path +
                           ": compare them, then remove " + path,
                       for_writing, warning);
    case Rollback::kWriteOldBytes:
      if (Status restored = WriteBack(written.get(), target, journal.record.old_bytes, path);
          !restored.ok()) {
        return restored;
      }
      break;
    case Rollback::kNothingToDo:
      break;
  }
  (void)written.Close();
  // One that stays is applied again by the next call, which changes nothing.
  (void)RemoveJournal(path);
  return Status::Ok();
}

}  // namespace fltsim::platform
