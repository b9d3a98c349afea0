// The in-place save and its rollback journal, on Windows (journal_format.h).
// The journal goes to the user's state folder (windows_io.h), written whole
// and flushed; then the file is written and flushed; then the journal is
// removed, which is the commit. A journal that cannot be removed after a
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

// Shares everything, as a rollback needs.
HANDLE OpenForWriting(const char* path) {
  return Calls().create_file(path, GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
}

// Writes `old_bytes` over the whole file and flushes them.
bool WriteBack(HANDLE file, std::string_view old_bytes) {
  return Calls().set_file_pointer(file, 0, FILE_BEGIN) && WriteAll(file, old_bytes) &&
         Calls().set_end_of_file(file) && Calls().flush_file_buffers(file);
}

// Writes the journal of `record` at `journal`. ERROR_SUCCESS when it is
// whole and flushed; on failure nothing of it is left. A file already at
// that name was left alone by recovery, so it fails the save.
DWORD WriteJournal(const std::string& journal, const JournalRecord& record) {
  FileHandle file(Calls().create_file(journal.c_str(), GENERIC_WRITE, 0, CREATE_NEW));
  if (!file.valid()) return LastErrorOfFailure();
  if (WriteAll(file.get(), JournalHeader(record)) && WriteAll(file.get(), record.old_bytes) &&
      WriteAll(file.get(), record.new_bytes) && Calls().flush_file_buffers(file.get()) &&
      file.Close()) {
    return ERROR_SUCCESS;
  }
  DWORD error = LastErrorOfFailure();
  if (file.valid()) (void)file.Close();
  (void)Calls().delete_file(journal.c_str());
  return error;
}

}  // namespace

Status WriteInPlace(const char* path, std::string_view replacement) {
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
    (void)Calls().delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  }
  // Best effort: the error that made the write fail may strike again; then
  // the journal stays, and the next call writes the old bytes back.
  if (!WriteAll(file.get(), replacement) || !Calls().set_end_of_file(file.get()) ||
      !Calls().flush_file_buffers(file.get())) {
    DWORD error = LastErrorOfFailure();
    if (WriteBack(file.get(), original)) (void)Calls().delete_file(journal.c_str());
    return LastErrorStatus(path, error);
  }
  if (!Calls().delete_file(journal.c_str())) {
    DWORD error = LastErrorOfFailure();
    (void)WriteBack(file.get(), original);
    return LastErrorStatus(journal, error);
  }
  (void)file.Close();  // the flush reported the bytes safe
  return Status::Ok();
}

Status RecoverSideFiles(const char* path, uint64_t index, bool for_writing, std::string* warning,
                        FileHandle* open) {
  if (std::string temporary = TemporaryPathOf(FullPathOf(path)); !temporary.empty()) {
    RemoveDeadTemporaryFile(temporary);
  }
  std::string state;
  // No state folder: no journal of this user's can be there.
  if (!FindStateDirectory(&state)) return Status::Ok();
  const std::string journal = JournalPathIn(state, index);
  // Mostly there is none: one look at its name settles it.
  if (Calls().get_file_attributes(journal.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    return Status::Ok();
  }
  std::string bytes;
  Status read = ReadWholeFile(journal.c_str(), &bytes);
  if (read.code() == Status::Code::kNotFound) return Status::Ok();
  if (!read.ok()) {
    return LeftAlone(std::string(path) + ": " + journal + " cannot be read as fltsim's journal (" +
                         read.message() + "): left alone",
                     for_writing, warning);
  }
  // A file of another volume may have the same index, and so the journal's
  // name: only now is the volume asked for (0 when it does not tell).
  auto identity = [&] {
    FileIdentity file;
    if (!open->valid()) {
      if (IdentityOfPath(path, true, &file) != ERROR_SUCCESS) file.volume = 0;
    } else if (!Calls().get_volume_serial(open->get(), &file.volume)) {
      file.volume = 0;
    }
    return FileIdentity{file.volume, index};
  };
  auto read_target = [&](std::string* current) {
    open->Reset(INVALID_HANDLE_VALUE);  // the file is read and written by name from here
    return ReadWholeFile(path, current);
  };
  auto write_back = [&](std::string_view old_bytes) {
    FileHandle written(OpenForWriting(path));
    if (!written.valid() || !WriteBack(written.get(), old_bytes)) {
      return Status::IoError(std::string(path) +
                             ": an interrupted save cannot be rolled back from " + journal);
    }
    (void)written.Close();
    return Status::Ok();
  };
  auto remove_journal = [&] { (void)Calls().delete_file(journal.c_str()); };
  return ApplyJournal(bytes, {path, journal, for_writing, warning, identity, read_target,
                              write_back, remove_journal});
}

}  // namespace fltsim::platform
