// File services on Windows.
//
// What the atomic save assumes: MoveFileExA with MOVEFILE_REPLACE_EXISTING
// puts a complete, flushed file in place of the original in one step (a
// rename), so a reader sees the old bytes or the new ones and a kill leaves
// one of them at the file's name. A rename keeps the new file's own
// attributes, creation time and access rules, so the temporary file is
// given the original's first. Paths are the host's 8-bit strings in the
// system code page, used as given.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"

namespace fltsim::platform {
namespace {

// A rename over a file that another program has open (even for a quick
// look) is refused; such opens are brief, so it is tried again a while.
constexpr ULONGLONG kRenameRetryMilliseconds = 1000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsDiskFile(HANDLE handle) { return Calls().get_file_type(handle) == FILE_TYPE_DISK; }

// A folder cannot be opened as a file: the system says access denied.
bool IsFolder(const char* path) {
  DWORD attributes = Calls().get_file_attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What a rename would lose unless the temporary file gets it first (the
// creation time, the access rules), and the number of names.
struct Identity {
  DWORD links = 0;  // 0 when it cannot be told: taken as several, written in place
  FILETIME created{};
  bool have_created = false;
  std::unique_ptr<char[]> security;  // a self-relative descriptor with the DACL
  bool rules_hidden = false;         // cannot be given to a new file: in place
};

// Through `file`, opened with FILE_READ_ATTRIBUTES and, if `can_read_rules`,
// READ_CONTROL. Not GetFileInformationByHandle: it reads the volume's serial
// number too, which Wine asks another process for.
Identity IdentityOf(HANDLE file, bool can_read_rules) {
  Identity identity;
  if (!Calls().get_link_count(file, &identity.links)) identity.links = 0;
  identity.have_created = Calls().get_file_time(file, &identity.created, nullptr, nullptr) != 0;
  // A DACL mostly fits in a small buffer: asked once, not sized first.
  DWORD size = 1024;
  identity.rules_hidden = !can_read_rules;
  for (int attempt = 0; can_read_rules && attempt < 2; ++attempt) {
    auto descriptor = std::make_unique<char[]>(size);
    DWORD needed = 0;
    if (Calls().get_security(file, DACL_SECURITY_INFORMATION, descriptor.get(), size, &needed)) {
      identity.security = std::move(descriptor);
      break;
    }
    DWORD error = ::GetLastError();
    identity.rules_hidden = error == ERROR_ACCESS_DENIED;
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= size) break;
    size = needed;
  }
  return identity;
}

bool RenameOver(const std::string& temporary, const std::string& target) {
  const ULONGLONG deadline = ::GetTickCount64() + kRenameRetryMilliseconds;
  for (;;) {
    if (Calls().rename_over(temporary.c_str(), target.c_str())) return true;
    DWORD error = ::GetLastError();
    bool in_use = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!in_use || ::GetTickCount64() >= deadline) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(5);
  }
}

// Creates a temporary file new, its record first. A killed save's leftover
// went when the lock was taken; a file there still is not fltsim's: it stays.
HANDLE CreateTemporary(const std::string& temporary, DWORD access, std::string* record,
                       DWORD* error) {
  RecordTemporary(temporary, record);
  HANDLE created = Calls().create_file(temporary.c_str(), access, 0, CREATE_NEW);
  if (created == INVALID_HANDLE_VALUE) {
    *error = LastErrorOfFailure();
    ForgetTemporary(*record);
  }
  return created;
}

void DropTemporary(const std::string& temporary, const std::string& record) {
  if (Calls().delete_file(temporary.c_str())) ForgetTemporary(record);
}

// Sets the attributes and puts the file's times back: changing an attribute
// must not look like a change of the contents.
bool SetAttributesKeepingTimes(const char* path, DWORD attributes) {
  FILETIME created{}, accessed{}, written{};
  bool have_times = false;
  {
    FileHandle file(Calls().create_file(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING));
    have_times = file.valid() && Calls().get_file_time(file.get(), &created, &accessed, &written);
  }
  if (!Calls().set_file_attributes(path, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) {
    return false;
  }
  if (!have_times) return true;
  FileHandle file(Calls().create_file(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING));
  if (file.valid()) (void)Calls().set_file_time(file.get(), &created, &accessed, &written);
  return true;
}

}  // namespace

Status CheckOpensExclusively(const char* path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  Status opened = OpenExclusively(path, &file);
  if (opened.ok()) (void)Calls().close_handle(file);
  return opened;
}

Status OpenExclusively(const char* path, HANDLE* opened) {
  *opened = INVALID_HANDLE_VALUE;
  if (path == nullptr || *path == '\0') return Status::Invalid("no file path given");
  auto too_long = [&] { return Status::Invalid(std::string(path) + ": the path is too long"); };
  if (std::strlen(path) > kMaxPathLength) return too_long();
  char full_path[MAX_PATH];
  DWORD full_length = Calls().get_full_path_name(path, MAX_PATH, full_path);
  if (full_length == 0 || full_length > kMaxPathLength) return too_long();
  // Sharing nothing: it fails while any other program has the file open. An
  // fltsim edit holds no handle between its brief opens: one is waited out.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    FileHandle file(Calls().create_file(path, GENERIC_READ, 0, OPEN_EXISTING));
    if (file.valid()) {
      if (!IsDiskFile(file.get())) return NotRegularFile(path);
      *opened = file.Release();
      return Status::Ok();
    }
    DWORD error = ::GetLastError();
    if (IsFolder(path)) return NotRegularFile(path);
    if (error != ERROR_SHARING_VIOLATION || !WaitForOtherEdit(path, deadline)) {
      return LastErrorStatus(path, error);
    }
  }
}

bool ClearReadOnly(const char* path) {
  if (path == nullptr) return false;
  DWORD attributes = Calls().get_file_attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  return SetAttributesKeepingTimes(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

void RestoreReadOnly(const char* path) {
  if (path == nullptr) return;
  DWORD attributes = Calls().get_file_attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  (void)SetAttributesKeepingTimes(path, attributes | FILE_ATTRIBUTE_READONLY);
}

Status ReadWholeFile(const char* path, std::string* contents) {
  contents->clear();
  FileHandle file(OpenForReading(path));
  if (!file.valid()) {
    DWORD error = ::GetLastError();
    return IsFolder(path) ? NotRegularFile(path) : LastErrorStatus(path, error);
  }
  // Devices and pipes have no end to read to.
  if (!IsDiskFile(file.get())) return NotRegularFile(path);
  return ReadOpenFile(file.get(), path, contents);
}

Status ReplaceFileContents(const char* path, std::string_view bytes, const FileState* expected) {
  std::string target = FullPathOf(path);
  DWORD attributes = Calls().get_file_attributes(path);
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return LastErrorStatus(path, ::GetLastError());
  }
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotRegularFile(path);
  // A rename needs only the folder's permission, and Wine run by root opens
  // a read-only file for writing: without this, it would be replaced.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return LastErrorStatus(path, ERROR_ACCESS_DENIED);
  }
  // One open checks write access and reads what a rename must keep; where
  // the rules may not be read, write access is checked alone.
  Identity identity;
  if (exists) {
    bool can_read_rules = true;
    HANDLE opened = Calls().create_file(path, GENERIC_WRITE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        kShareAll, OPEN_EXISTING);
    if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
      can_read_rules = false;
      opened =
          Calls().create_file(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    }
    FileHandle writable(opened);
    if (!writable.valid()) return LastErrorStatus(path, LastErrorOfFailure());
    identity = IdentityOf(writable.get(), can_read_rules);
    // Another program may have written the file since it was read (one that
    // writes after this look is not seen).
    if (expected != nullptr && expected->known) {
      FileState now = StateOfOpenFile(writable.get(), expected->volume);
      if (!now.known || now != *expected) return ChangedMeanwhile(path);
    }
  }
  const std::string temporary = TemporaryPathOf(target);
  // Replacing would split the names of a file with several hard links, turn
  // a symbolic link into a plain file, or lose rules it cannot read; and a
  // folder may be too deep for a side file's name: write those in place.
  if (exists && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || identity.links != 1 ||
                 identity.rules_hidden || temporary.empty())) {
    return WriteInPlace(path, bytes);
  }
  if (temporary.empty()) return Status::Invalid(std::string(path) + ": the path is too long");

  // WRITE_DAC: the file's creator may set its rules through this handle.
  std::string record;
  DWORD error = ERROR_SUCCESS;
  HANDLE created = CreateTemporary(temporary, GENERIC_WRITE | WRITE_DAC, &record, &error);
  if (created == INVALID_HANDLE_VALUE) {
    // A folder this process cannot write, or a name taken: write in place.
    if (exists && (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS)) {
      return WriteInPlace(path, bytes);
    }
    return LastErrorStatus(temporary, error);
  }
  auto fail = [&](DWORD failure) {
    DropTemporary(temporary, record);
    return LastErrorStatus(path, failure);
  };
  // Closed before a failure deletes it: it shares nothing, so a delete
  // while it is open would fail and leave it.
  bool keeps_rules = true;
  error = [&]() -> DWORD {
    FileHandle file(created);
    if (identity.have_created &&
        !Calls().set_file_time(file.get(), &identity.created, nullptr, nullptr)) {
      return LastErrorOfFailure();
    }
    if (identity.security != nullptr &&
        !Calls().set_security(file.get(), DACL_SECURITY_INFORMATION, identity.security.get())) {
      keeps_rules = false;
      return ERROR_SUCCESS;
    }
    if (!WriteAll(file.get(), bytes) || !Calls().flush_file_buffers(file.get()) || !file.Close()) {
      return LastErrorOfFailure();
    }
    return ERROR_SUCCESS;
  }();
  if (error != ERROR_SUCCESS) return fail(error);
  if (!keeps_rules) {
    DropTemporary(temporary, record);
    return WriteInPlace(path, bytes);
  }
  if (!exists) {
    if (!Calls().move_file(temporary.c_str(), path)) return fail(LastErrorOfFailure());
    ForgetTemporary(record);
    return Status::Ok();
  }
  // The original's attributes and the archive bit, which a new file has
  // alone already: most saves set nothing.
  DWORD kept = attributes | FILE_ATTRIBUTE_ARCHIVE;
  if (kept != FILE_ATTRIBUTE_ARCHIVE && !Calls().set_file_attributes(temporary.c_str(), kept)) {
    return fail(LastErrorOfFailure());
  }
  if (!RenameOver(temporary, target)) return fail(LastErrorOfFailure());
  ForgetTemporary(record);
  return Status::Ok();
}

Status CreateNewFile(const char* path, std::string_view bytes, const char* original) {
  // The temporary file, flushed, is moved to `path` without
  // MOVEFILE_REPLACE_EXISTING, which fails on any name there, a link included.
  DWORD move_error = ERROR_SUCCESS;
  auto write_and_move = [&](const std::string& temporary) {
    std::string record;
    DWORD error = ERROR_SUCCESS;
    HANDLE created = CreateTemporary(temporary, GENERIC_WRITE, &record, &error);
    if (created == INVALID_HANDLE_VALUE) {
      if (error == ERROR_FILE_EXISTS) {
        return Status::IoError(temporary + ": in the way of the copy, and not fltsim's");
      }
      return LastErrorStatus(temporary, error);
    }
    error = [&]() -> DWORD {
      FileHandle file(created);
      if (!WriteAll(file.get(), bytes) || !Calls().flush_file_buffers(file.get()) ||
          !file.Close()) {
        return LastErrorOfFailure();
      }
      return ERROR_SUCCESS;
    }();
    if (error == ERROR_SUCCESS && !Calls().move_file(temporary.c_str(), path)) {
      error = move_error = LastErrorOfFailure();
    }
    if (error == ERROR_SUCCESS) {
      ForgetTemporary(record);
      return Status::Ok();
    }
    DropTemporary(temporary, record);
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return Status::AlreadyExists(std::string(path) + ": already exists");
    }
    return LastErrorStatus(path, error);
  };
  std::string temporary = TemporaryPathOf(FullPathOf(original));
  if (temporary.empty()) return Status::IoError(std::string(path) + ": the path is too long");
  Status created = write_and_move(temporary);
  if (move_error == ERROR_NOT_SAME_DEVICE) {
    // The original's folder is on another volume than the copy's name.
    std::string beside = TemporaryPathOf(FullPathOf(path));
    if (beside.empty()) return created;
    RemoveDeadTemporaryFile(beside);  // no lock covers that name: one look
    move_error = ERROR_SUCCESS;
    created = write_and_move(beside);
  }
  return created;
}

}  // namespace fltsim::platform
