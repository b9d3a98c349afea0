// File services on Windows.
//
// What the atomic save assumes of the system: MoveFileExA with
// MOVEFILE_REPLACE_EXISTING puts a complete, flushed file in place of the
// original in one step of the file system (a rename), so a reader sees the
// old bytes or the new ones and a kill leaves one of them at the file's
// name. A rename keeps the new file's own attributes, creation time and
// access rules, so the temporary file is given the original's before it.
// Paths are the host's 8-bit strings in the system code page, used as given.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"
#include "platform/windows_side_files.h"

namespace fltsim::platform {
namespace {

// A rename over a file that another program has open at that moment (even
// for a quick look) is refused; such opens are brief, so the rename is tried
// again for a short while before the save gives up, the original unchanged.
constexpr ULONGLONG kRenameRetryMilliseconds = 1000;

bool IsDiskFile(HANDLE handle) { return Calls().get_file_type(handle) == FILE_TYPE_DISK; }

// What a rename would lose of the original unless the temporary file gets it
// first: its creation time and its access rules; and its number of names.
struct Identity {
  // 0 when it cannot be told, which the save takes as several: written in
  // place, every name keeps the file.
  DWORD links = 0;
  FILETIME created{};
  bool have_created = false;
  std::unique_ptr<char[]> security;  // a self-relative descriptor with the DACL
  // Rules this process may not read: the save cannot give them to a new
  // file, so it writes the file where it is.
  bool rules_hidden = false;
};

// Through `file`, opened with FILE_READ_ATTRIBUTES and READ_CONTROL (the
// rules are not read without the latter).
Identity IdentityOf(HANDLE file, bool can_read_rules) {
  Identity identity;
  // Not GetFileInformationByHandle: it reads the volume's serial number
  // too, which Wine asks another process for.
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

// Moves the finished temporary file over the target, trying again while
// another program has the target open for a moment.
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
  // Sharing nothing: the open fails while any other program has the file
  // open, for reading or writing. Another fltsim call's edit holds no handle
  // between its own brief opens: one of those is waited out, for a bounded
  // time.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  for (;;) {
    FileHandle file(Calls().create_file(path, GENERIC_READ, 0, OPEN_EXISTING));
    if (file.valid()) {
      if (!IsDiskFile(file.get()))
        return Status::Unsupported(std::string(path) + ": not a regular file");
      *opened = file.Release();
      return Status::Ok();
    }
    DWORD error = ::GetLastError();
    // A folder cannot be opened as a file: the system says access denied.
    DWORD attributes = Calls().get_file_attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::Unsupported(std::string(path) + ": not a regular file");
    }
    if (error != ERROR_SHARING_VIOLATION || !WaitForOtherEdit(path, deadline)) {
      return LastErrorStatus(path, error);
    }
  }
}

namespace {

// Sets the file's attributes and writes its three times back: changing an
// attribute must not look like a change of the contents.
bool SetAttributesKeepingTimes(const char* path, DWORD attributes) {
  FILETIME created{}, accessed{}, written{};
  bool have_times = false;
  {
    FileHandle file(Calls().create_file(path, FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        OPEN_EXISTING));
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
    DWORD attributes = Calls().get_file_attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::Unsupported(std::string(path) + ": not a regular file");
    }
    return LastErrorStatus(path, error);
  }
  // Devices and pipes have no end to read to.
  if (!IsDiskFile(file.get()))
    return Status::Unsupported(std::string(path) + ": not a regular file");
  LARGE_INTEGER size{};
  std::optional<uint64_t> size_hint;
  if (Calls().get_file_size(file.get(), &size)) size_hint = static_cast<uint64_t>(size.QuadPart);
  return ReadOpenFile(file.get(), path, size_hint, contents);
}

HANDLE OpenForReading(const char* path) {
  return Calls().create_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

Status ReadOpenFile(HANDLE file, const char* path, std::optional<uint64_t> size_hint,
                    std::string* contents) {
  contents->clear();
  if (size_hint) {
    // A file larger than this process can hold (on 32-bit Windows, one of
    // 4 GiB would cast to a small size) fails as memory does.
    if (*size_hint >= contents->max_size()) throw std::bad_alloc();
    // One byte more than the file: the read that fills it falls short, which
    // tells the end without one more call.
    contents->reserve(static_cast<size_t>(*size_hint) + 1);
  }
  // Straight into the string, as far as its capacity goes: under Wine
  // every ReadFile is a round trip to its server, so a large file read 64
  // KiB at a time paid a hundred. A disk file's synchronous read returns
  // less than asked only at the end, so a short read ends the loop without
  // one more call to find it.
  contents->resize(contents->capacity() > 0 ? contents->capacity() : 1);
  size_t filled = 0;
  for (;;) {
    if (filled == contents->size()) contents->resize(filled + 64 * 1024);
    size_t room = contents->size() - filled;
    DWORD asked = room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room);
    DWORD count = 0;
    if (!Calls().read_file(file, contents->data() + filled, asked, &count)) {
      DWORD error = ::GetLastError();
      contents->clear();
      return LastErrorStatus(path, error);
    }
    filled += count;
    if (count < asked) break;
  }
  contents->resize(filled);
  return Status::Ok();
}

Status ReplaceFileContents(const char* path, std::string_view bytes, const FileState* expected) {
  std::string target = FullPathOf(path);
  DWORD attributes = Calls().get_file_attributes(path);
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return LastErrorStatus(path, error);
  }
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::Unsupported(std::string(path) + ": not a regular file");
  }
  if (exists) {
    // A rename needs only the directory's permission: without these checks
    // a file this process may not write would be replaced all the same.
    // (Wine run by root opens a read-only file for writing.)
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return LastErrorStatus(path, ERROR_ACCESS_DENIED);
    }
  }
  // One open checks write access and reads what a rename must keep; where
  // the rules may not be read, write access is checked alone.
  Identity identity;
  if (exists) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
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
    // A program that does not take fltsim's hold may have written the file
    // since it was read: nothing is written over its change. (The look goes
    // through the open the save makes anyway; a write after it is not seen.)
    if (expected != nullptr && expected->known) {
      FileState now = StateOfOpenFile(writable.get(), expected->volume);
      if (!now.known || now != *expected) {
        return Status::Busy(std::string(path) +
                            ": changed by another program while fltsim was editing it; nothing "
                            "was written, so that its change stays: try again");
      }
    }
  }
  const std::string temporary_path = TemporaryPathOf(target);
  // Replacing would split the names of a file with several hard links,
  // turn a symbolic link into a plain file, or lose rules it cannot read:
  // write those where they are.
  if (exists && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || identity.links != 1 ||
                 identity.rules_hidden)) {
    return WriteInPlace(path, bytes);
  }
  // A directory too deep for a side file's name: the file itself may still
  // be written.
  if (temporary_path.empty()) {
    if (exists) return WriteInPlace(path, bytes);
    return Status::Invalid(std::string(path) + ": the path is too long");
  }

  // Recorded before it is made: the proof that a leftover at its name is
  // fltsim's. A killed save's leftover went when the lock was taken; a file
  // that stands there still is not fltsim's and keeps its bytes.
  // WRITE_DAC: the file's creator may set its rules through this handle.
  std::string record;
  RecordTemporary(temporary_path, &record);
  HANDLE created =
      Calls().create_file(temporary_path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, CREATE_NEW);
  if (created == INVALID_HANDLE_VALUE) {
    DWORD error = LastErrorOfFailure();
    ForgetTemporary(record);
    // A directory that this process cannot write, or a name that is taken:
    // the file itself may be written.
    if (exists && (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS)) {
      return WriteInPlace(path, bytes);
    }
    return LastErrorStatus(temporary_path, error);
  }
  const char* temporary = temporary_path.c_str();
  auto fail = [&](DWORD error) {
    if (Calls().delete_file(temporary)) ForgetTemporary(record);
    return LastErrorStatus(path, error);
  };

  // The temporary file's handle is closed before a failure deletes it: it
  // shares nothing, so deleting it while open would fail and leave it.
  bool keeps_rules = true;
  auto write_temporary = [&]() -> DWORD {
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
    if (!WriteAll(file.get(), bytes) || !Calls().flush_file_buffers(file.get())) {
      return LastErrorOfFailure();
    }
    if (!file.Close()) return LastErrorOfFailure();
    return ERROR_SUCCESS;
  };
  if (DWORD write_error = write_temporary(); write_error != ERROR_SUCCESS) return fail(write_error);
  if (!keeps_rules) {
    // The new file could not get the old one's access rules: keep the
    // file's identity and write it in place.
    if (Calls().delete_file(temporary)) ForgetTemporary(record);
    return WriteInPlace(path, bytes);
  }

  if (!exists) {
    if (!Calls().move_file(temporary, path)) return fail(LastErrorOfFailure());
    ForgetTemporary(record);
    return Status::Ok();
  }
  // The original's attributes, with the archive bit that marks a changed
  // file; read-only was cleared before the save or the check above failed.
  // A new file has the archive bit alone already: most saves set nothing.
  DWORD kept = attributes | FILE_ATTRIBUTE_ARCHIVE;
  if (kept != FILE_ATTRIBUTE_ARCHIVE && !Calls().set_file_attributes(temporary, kept)) {
    return fail(LastErrorOfFailure());
  }
  if (!RenameOver(temporary_path, target)) return fail(LastErrorOfFailure());
  ForgetTemporary(record);
  return Status::Ok();
}

}  // namespace fltsim::platform
