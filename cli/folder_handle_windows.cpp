#include <windows.h>

#include <utility>

#include "folder_handle.h"
#include "path_text.h"

namespace fltsim::cli {

namespace fs = std::filesystem;

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  path_ = std::move(other.path_);
  other.path_.clear();
  return *this;
}

std::error_code FolderHandle::Open(const FolderHandle*, const std::string&, std::string_view path,
                                   FolderIdentity* identity) {
  Close();
  // A name the code page cannot hold was listed with a '?' (path_text.h),
  // which no Windows name holds: say so, not that the name is malformed.
  if (path.find('?') != std::string_view::npos) {
    return {ERROR_NO_UNICODE_TRANSLATION, std::system_category()};
  }
  fs::path folder = TextPath(path);
  // Opened only to ask which folder it is; others may rename or delete it
  // meanwhile.
  HANDLE handle =
      ::CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {static_cast<int>(::GetLastError()), std::system_category()};
  }
  BY_HANDLE_FILE_INFORMATION information;
  BOOL known = ::GetFileInformationByHandle(handle, &information);
  DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!known) return {static_cast<int>(error), std::system_category()};
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {ERROR_DIRECTORY, std::system_category()};
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  path_ = std::move(folder);
  return {};
}

bool FolderHandle::is_open() const { return !path_.empty(); }

void FolderHandle::Close() { path_.clear(); }

std::error_code FolderHandle::List(std::vector<FolderEntry>* entries) const {
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    entries->push_back({PathText(it->path().filename()), it->is_directory(type_error)});
  }
  return error;
}

}  // namespace fltsim::cli
