#include <aclapi.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "path_text.h"
#include "private_files.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

Status Failure(const std::string& what, DWORD error) {
  std::string message = what + ": system error " + std::to_string(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:  // a name that cannot be there
    case ERROR_INVALID_NAME:
      return Status::NotFound(message);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
      return Status::AlreadyExists(message);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return Status::AccessDenied(message);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Status::DiskFull(message);
    default:
      return Status::IoError(message);
  }
}

struct CloseHandleOf {
  void operator()(HANDLE handle) const {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, CloseHandleOf>;

// The token's user, and the owner it gives new files (for an administrator,
// the Administrators group): either is "this user" as the owner of a file.
bool IsThisUser(PSID owner) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  Handle token(raw);
  for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
    DWORD size = 0;
    ::GetTokenInformation(raw, kind, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(raw, kind, buffer.data(), size, &size)) continue;
    PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                 : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    if (::EqualSid(sid, owner)) return true;
  }
  return false;
}

// Why the object open at `handle` is not one this user's fltsim made, or "".
std::string NotOursBecause(HANDLE handle, bool folder) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return "cannot be examined";
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "is a link";
  bool is_folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder != folder) return folder ? "is not a folder" : "is not a regular file";
  if (!folder && information.nNumberOfLinks != 1) {
    return "has " + std::to_string(information.nNumberOfLinks) + " links, not one";
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "has an owner that cannot be read";
  }
  bool ours = owner != nullptr && IsThisUser(owner);
  ::LocalFree(descriptor);
  return ours ? "" : "belongs to another user";
}

// Opens what stands at `path` itself (no link followed) for `access`.
HANDLE OpenItself(const fs::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

Status OpenPrivate(const fs::path& path, DWORD access, bool folder, Handle* opened) {
  HANDLE handle = OpenItself(path, access | READ_CONTROL);
  if (handle == INVALID_HANDLE_VALUE) return Failure(PathText(path), ::GetLastError());
  Handle held(handle);
  if (std::string why = NotOursBecause(handle, folder); !why.empty()) return Status::Invalid(why);
  *opened = std::move(held);
  return Status::Ok();
}

Status WriteAll(HANDLE handle, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      return Failure("cannot write " + what, ::GetLastError());
    }
    bytes.remove_prefix(written);
  }
  if (!::FlushFileBuffers(handle)) return Failure("cannot flush " + what, ::GetLastError());
  return Status::Ok();
}

}  // namespace

bool FolderIdentity(const fs::path& path, FolderId* id) {
  Handle handle(OpenItself(path, 0));
  if (handle.get() == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle.get(), &information)) return false;
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  *id = {information.dwVolumeSerialNumber,
         (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  return true;
}

Status MakePrivateFolder(const fs::path& path) {
  // The folder gets the aircraft folder's inherited access, as any file
  // fltsim writes there does.
  if (!::CreateDirectoryW(path.c_str(), nullptr)) {
    return Failure("cannot create " + PathText(path), ::GetLastError());
  }
  return Status::Ok();
}

Status CheckPrivateFolder(const fs::path& path) {
  Handle handle;
  return OpenPrivate(path, 0, true, &handle);
}

Status CreatePrivateFile(const fs::path& path, std::string_view bytes) {
  const std::string what = PathText(path);
  HANDLE raw = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return Failure("cannot create " + what, ::GetLastError());
  Status written;
  {
    Handle handle(raw);
    written = WriteAll(raw, bytes, what);
  }
  if (!written.ok()) ::DeleteFileW(path.c_str());
  return written;
}

Status ReadPrivateFile(const fs::path& path, size_t max_bytes, std::string* bytes) {
  Handle handle;
  if (Status open = OpenPrivate(path, GENERIC_READ, false, &handle); !open.ok()) return open;
  bytes->clear();
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
      return Failure("cannot read " + PathText(path), ::GetLastError());
    }
    if (got == 0) return Status::Ok();
    bytes->append(buffer, got);
    if (bytes->size() > max_bytes) return Status::Invalid("is larger than fltsim makes it");
  }
}

Status AppendToPrivateFile(const fs::path& path, std::string_view bytes) {
  Handle handle;
  if (Status open = OpenPrivate(path, FILE_APPEND_DATA, false, &handle); !open.ok()) return open;
  return WriteAll(handle.get(), bytes, PathText(path));
}

Status MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING a move never replaces.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return Failure("cannot move " + PathText(from) + " to " + PathText(to), ::GetLastError());
  }
  return Status::Ok();
}

void SyncFolder(const fs::path&) {}

}  // namespace fltsim::cli
