#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "folder_handle.h"

namespace fltsim::cli {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

std::error_code FolderHandle::Open(const FolderHandle* parent, const std::string& name,
                                   std::string_view path, FolderIdentity* identity) {
  Close();
  // O_DIRECTORY: anything else (a FIFO too) fails here, unopened.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int opened = parent != nullptr ? ::openat(parent->descriptor_, name.c_str(), kFlags)
                                 : ::open(std::string(path).c_str(), kFlags);
  if (opened < 0) return LastError();
  struct stat status;
  if (::fstat(opened, &status) != 0) {
    std::error_code error = LastError();
    ::close(opened);
    return error;
  }
  descriptor_ = opened;
  identity->volume = static_cast<uint64_t>(status.st_dev);
  identity->index = static_cast<uint64_t>(status.st_ino);
  return {};
}

bool FolderHandle::is_open() const { return descriptor_ >= 0; }

void FolderHandle::Close() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

std::error_code FolderHandle::List(std::vector<FolderEntry>* entries) const {
  // The listing reads through a copy of the descriptor, which closedir
  // closes; the offset they share is of no further use, as a folder is
  // listed once.
  int copy = ::dup(descriptor_);
  if (copy < 0) return LastError();
  DIR* folder = ::fdopendir(copy);
  if (folder == nullptr) {
    std::error_code error = LastError();
    ::close(copy);
    return error;
  }
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) error = LastError();
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // A link counts as what it points to; a broken one as a file.
      struct stat status;
      is_folder = ::fstatat(descriptor_, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    entries->push_back({std::string(name), is_folder});
  }
  ::closedir(folder);
  return error;
}

}  // namespace fltsim::cli
