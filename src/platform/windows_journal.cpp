// The in-place save and its rollback journal, on Windows.
//
// A file that a rename would change is overwritten where it is, which a kill
// can interrupt half-way. So the old bytes go first to a journal beside the
// file (platform/journal_format.h), written whole and flushed; then the file
// is written and flushed; then the journal is removed, which is the commit.
// The next call that takes the file's lock and finds a complete journal
// writes its bytes back. A journal that cannot be removed after a
// successful write would undo it later: the old bytes are then written back
// at once and the call fails, so the journal only repeats the file.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
namespace {

// Writes the journal of `original` at `journal`. ERROR_SUCCESS when it is
// whole and flushed; on failure nothing of it is left, and `created` says
// whether the file could be created at all. A file already at that name is
// not ours to replace (a leftover of ours was removed when the lock was
// taken), so it fails the save.
DWORD WriteJournal(const std::string& journal, const JournalRecord& record, bool* created) {
  const WindowsCalls& calls = Calls();
  FileHandle file(calls.create_file(journal.c_str(), GENERIC_WRITE, 0, CREATE_NEW));
  *created = file.valid();
  if (!file.valid()) return LastErrorOfFailure();
  DWORD error = ERROR_SUCCESS;
  if (!WriteAll(file.get(), JournalHeader(record)) || !WriteAll(file.get(), record.old_bytes) ||
      !WriteAll(file.get(), record.new_bytes) ||
      !calls.flush_file_buffers(file.get()) || !file.Close()) {
    error = LastErrorOfFailure();
  }
  if (error != ERROR_SUCCESS) {
    if (file.valid()) (void)file.Close();
    (void)calls.delete_file(journal.c_str());
  }
  return error;
}

}  // namespace

Status WriteInPlace(const char* path, const ByteSource& source,
                    const std::string& journal) {
  const WindowsCalls& calls = Calls();
  // Made whole first: the journal holds them, and making them may run out
  // of memory, which must happen before anything changes.
  std::string replacement;
  source([&replacement](std::string_view piece) { replacement.append(piece); });
  std::string original;
  if (Status read = ReadWholeFile(path, &original); !read.ok()) return read;
  bool journalled = !journal.empty();
  if (journalled) {
    bool created = false;
    DWORD error = WriteJournal(journal, JournalRecord{{}, path, original, replacement}, &created);
    if (!created && error == ERROR_FILE_EXISTS) {
      return Status::IoError(journal + ": in the way of the save's journal, and not fltsim's");
    }
    // A directory this process cannot write takes no journal; the file
    // itself may still be written, without protection against a kill.
    if (!created && error == ERROR_ACCESS_DENIED) {
      journalled = false;
    } else if (error != ERROR_SUCCESS) {
      return LastErrorStatus(journal, error);
    }
  }

  FileHandle file(OpenForWriting(path));
  if (!file.valid()) {
    DWORD error = LastErrorOfFailure();
    if (journalled) (void)calls.delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  }
  // Best effort: the error that made the write fail may make this fail too;
  // then the journal stays, and the next call writes the old bytes back.
  auto restore = [&](DWORD error) {
    if (WriteBack(file.get(), original) && journalled) (void)calls.delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  };
  if (!WriteAll(file.get(), replacement) || !calls.set_end_of_file(file.get()) || !calls.flush_file_buffers(file.get())) {
    return restore(LastErrorOfFailure());
  }
  if (journalled && !calls.delete_file(journal.c_str())) {
    DWORD error = LastErrorOfFailure();
    (void)WriteBack(file.get(), original);
    return LastErrorStatus(journal, error);
  }
  // The flush reported the bytes safe: a failing close loses nothing more.
  (void)file.Close();
  return Status::Ok();
}

Status RecoverSideFiles(const char* path) {
  const WindowsCalls& calls = Calls();
  SideFiles side = SideFilesOf(FullPathOf(path));
  if (side.temporary.empty()) return Status::Ok();
  // Only a file is removed; DeleteFileA leaves a directory at that name.
  DWORD temporary = Calls().get_file_attributes(side.temporary.c_str());
  if (temporary != INVALID_FILE_ATTRIBUTES && (temporary & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    (void)calls.delete_file(side.temporary.c_str());
  }

  // Mostly there is none: one look at its name settles it.
  if (calls.get_file_attributes(side.journal.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    return Status::Ok();
  }
  std::string bytes;
  Status read = ReadWholeFile(side.journal.c_str(), &bytes);
  if (read.code() == Status::Code::kNotFound || read.code() == Status::Code::kUnsupported) {
    return Status::Ok();
  }
  if (!read.ok()) return read;
  JournalContents journal = InspectJournal(bytes);
  switch (journal.state) {
    case JournalState::kForeign:
      return Status::Ok();  // not ours: an in-place save refuses to start
    case JournalState::kIncomplete:
      // The writer died before the file was touched.
      (void)calls.delete_file(side.journal.c_str());
      return Status::Ok();
    case JournalState::kComplete:
      break;
  }
  std::string current;
  if (Status now = ReadWholeFile(path, &current); !now.ok()) return now;
  switch (JudgeRollback(journal.record, current)) {
    case Rollback::kChangedSince:
      return Status::RefusedFile(std::string(path) +
                                 ": a save of it by fltsim was cut short, and the file was changed "
                                 "since; its bytes from before that save are kept in " +
                                 side.journal + ": compare them, then remove " + side.journal);
    case Rollback::kWriteOldBytes: {
      FileHandle file(OpenForWriting(path));
      if (!file.valid() || !WriteBack(file.get(), journal.record.old_bytes)) {
        return Status::IoError(std::string(path) +
                               ": an interrupted save cannot be rolled back from " + side.journal);
      }
      (void)file.Close();
      break;
    }
    case Rollback::kNothingToDo:
      break;
  }
  (void)calls.delete_file(side.journal.c_str());
  return Status::Ok();
}

}  // namespace fltsim::platform
