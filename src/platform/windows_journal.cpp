// The in-place save and its rollback journal, on Windows.
//
// A file that a rename would change is overwritten where it is, which a kill
// can interrupt half-way. So its identity, old bytes and new bytes go first
// to a journal in the user's state folder (windows_side_files.h, in the
// format of platform/journal_format.h), written whole and flushed; then the
// file is written and flushed; then the journal is removed, which is the
// commit. The next call that takes the file's lock, by whatever name, finds
// the journal. A journal that cannot be removed after a successful write
// would undo it later: the old bytes are then written back at once and the
// call fails, so the journal only repeats the file.
//
// Recovery is never a way in: a journal is applied only when it records
// this file's identity and the file is as the interrupted save can have left
// it (JudgeRollback). Anything else is left where it is and reported.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"
#include "platform/windows_side_files.h"

namespace fltsim::platform {
namespace {

// Writes the journal of `record` at `journal`. ERROR_SUCCESS when it is
// whole and flushed; on failure nothing of it is left. A file already at
// that name was left alone by recovery, so it fails the save.
DWORD WriteJournal(const std::string& journal, const JournalRecord& record) {
  const WindowsCalls& calls = Calls();
  FileHandle file(calls.create_file(journal.c_str(), GENERIC_WRITE, 0, CREATE_NEW));
  if (!file.valid()) return LastErrorOfFailure();
  DWORD error = ERROR_SUCCESS;
  if (!WriteAll(file.get(), JournalHeader(record)) || !WriteAll(file.get(), record.old_bytes) ||
      !WriteAll(file.get(), record.new_bytes) || !calls.flush_file_buffers(file.get()) ||
      !file.Close()) {
    error = LastErrorOfFailure();
  }
  if (error != ERROR_SUCCESS) {
    if (file.valid()) (void)file.Close();
    (void)calls.delete_file(journal.c_str());
  }
  return error;
}

// The serial number of the volume of the file at `path`, through `open`
// when it is open; as IdentityOfPath, 0 when the volume does not tell.
uint64_t VolumeOf(const char* path, const FileHandle& open) {
  FileIdentity identity;
  if (!open.valid())
    return IdentityOfPath(path, true, &identity) == ERROR_SUCCESS ? identity.volume : 0;
  return Calls().get_volume_serial(open.get(), &identity.volume) ? identity.volume : 0;
}

// A journal that recovery leaves alone: the failure of a writing call, a
// warning for a reading one.
Status LeftAlone(std::string why, bool for_writing, std::string* warning) {
  if (for_writing) return Status::RefusedFile(std::move(why) + "; nothing was written");
  *warning = std::move(why) + "; the file is read as it is";
  return Status::Ok();
}

}  // namespace

Status WriteInPlace(const char* path, std::string_view replacement) {
  const WindowsCalls& calls = Calls();
  std::string original;
  if (Status read = ReadWholeFile(path, &original); !read.ok()) return read;
  FileIdentity identity;
  if (DWORD error = IdentityOfPath(path, true, &identity); error != ERROR_SUCCESS) {
    return LastErrorStatus(path, error);
  }
  std::string state;
  if (Status opened = OpenStateDirectory(&state); !opened.ok()) {
    return Status::IoError(std::string(path) +
                           ": cannot keep a journal for writing it in place: " + opened.message());
  }
  const std::string journal = JournalPathIn(state, identity.index);
  if (DWORD error = WriteJournal(journal, JournalRecord{identity, path, original, replacement});
      error != ERROR_SUCCESS) {
    if (error == ERROR_FILE_EXISTS) {
      return Status::IoError(std::string(path) + ": cannot write it in place: " + journal +
                             " is in the way (a journal that was left alone)");
    }
    return LastErrorStatus(journal, error);
  }

  FileHandle file(OpenForWriting(path));
  if (!file.valid()) {
    DWORD error = LastErrorOfFailure();
    (void)calls.delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  }
  // Best effort: the error that made the write fail may make this fail too;
  // then the journal stays, and the next call writes the old bytes back.
  auto restore = [&](DWORD error) {
    if (WriteBack(file.get(), original)) (void)calls.delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  };
  if (!WriteAll(file.get(), replacement) || !calls.set_end_of_file(file.get()) ||
      !calls.flush_file_buffers(file.get())) {
    return restore(LastErrorOfFailure());
  }
  if (!calls.delete_file(journal.c_str())) {
    DWORD error = LastErrorOfFailure();
    (void)WriteBack(file.get(), original);
    return LastErrorStatus(journal, error);
  }
  // The flush reported the bytes safe: a failing close loses nothing more.
  (void)file.Close();
  return Status::Ok();
}

Status RecoverSideFiles(const char* path, uint64_t index, bool for_writing, std::string* warning,
                        FileHandle* open) {
  const WindowsCalls& calls = Calls();
  if (std::string temporary = TemporaryPathOf(FullPathOf(path)); !temporary.empty()) {
    RemoveDeadTemporaryFile(temporary);
  }

  std::string state;
  // No state folder: no journal of this user's can be there.
  if (!FindStateDirectory(&state)) return Status::Ok();
  const std::string journal_path = JournalPathIn(state, index);
  // Mostly there is none: one look at its name settles it.
  if (calls.get_file_attributes(journal_path.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    return Status::Ok();
  }
  std::string bytes;
  Status read = ReadWholeFile(journal_path.c_str(), &bytes);
  if (read.code() == Status::Code::kNotFound) return Status::Ok();
  if (!read.ok()) {
    return LeftAlone(std::string(path) + ": " + journal_path +
                         " cannot be read as fltsim's journal (" + read.message() + "): left alone",
                     for_writing, warning);
  }
  JournalContents journal = InspectJournal(bytes);
  switch (journal.state) {
    case JournalState::kForeign:
      return LeftAlone(std::string(path) + ": " + journal_path +
                           " is not a journal this version of fltsim reads: left alone",
                       for_writing, warning);
    case JournalState::kIncomplete:
      // The writer died while writing it, before the file was touched.
      (void)calls.delete_file(journal_path.c_str());
      return Status::Ok();
    case JournalState::kComplete:
      break;
  }
  // A file of another volume may have the same index, and so the journal's
  // name: only now is the volume asked for.
  if (journal.record.file != FileIdentity{VolumeOf(path, *open), index}) {
    return LeftAlone(
        std::string(path) + ": " + journal_path + " is the journal of another file: left alone",
        for_writing, warning);
  }
  open->Reset(INVALID_HANDLE_VALUE);  // the file is read and written by name from here
  std::string current;
  if (Status now = ReadWholeFile(path, &current); !now.ok()) return now;
  switch (JudgeRollback(journal.record, current)) {
    case Rollback::kChangedSince:
      return LeftAlone(std::string(path) +
                           ": a save of it by fltsim was cut short, and the file was changed "
                           "since; its bytes from before that save are kept in " +
                           journal_path + ": compare them, then remove " + journal_path,
                       for_writing, warning);
    case Rollback::kWriteOldBytes: {
      FileHandle written(OpenForWriting(path));
      if (!written.valid() || !WriteBack(written.get(), journal.record.old_bytes)) {
        return Status::IoError(std::string(path) +
                               ": an interrupted save cannot be rolled back from " + journal_path);
      }
      (void)written.Close();
      break;
    }
    case Rollback::kNothingToDo:
      break;
  }
  // One that stays is applied again by the next call, which changes nothing.
  (void)calls.delete_file(journal_path.c_str());
  return Status::Ok();
}

}  // namespace fltsim::platform
