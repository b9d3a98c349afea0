#include "platform/posix_side_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/posix_calls.h"

namespace fltsim::platform {
namespace {

constexpr std::string_view kTemporarySuffix = ".fltsim-tmp";
constexpr std::string_view kJournalSuffix = ".fltsim-journal";

// ".<name>" for both side files: shortened by the longer suffix, so that the
// two names of one target always share their start.
std::string SideFileStem(const std::string& target) {
  std::string name = BaseNameOf(target);
  if (1 + name.size() + kJournalSuffix.size() > NAME_MAX) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char digest[10];
    std::snprintf(digest, sizeof digest, "~%08x", hash);
    name = name.substr(0, NAME_MAX - 1 - 9 - kJournalSuffix.size()) + digest;
  }
  return DirectoryOf(target) + "/." + name;
}

bool NamesFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat opened {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

std::string TemporaryPathFor(const std::string& target) {
  return SideFileStem(target) + std::string(kTemporarySuffix);
}

std::string JournalPathFor(const std::string& target) {
  return SideFileStem(target) + std::string(kJournalSuffix);
}

std::string FallbackJournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/fltsim";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/fltsim";
  return "";
}

std::string FallbackJournalPath(dev_t device, ino_t inode) {
  std::string directory = FallbackJournalDirectory();
  if (directory.empty()) return "";
  char name[64];
  std::snprintf(name, sizeof name, "/journal-%jx-%jx", static_cast<uintmax_t>(device),
                static_cast<uintmax_t>(inode));
  return directory + name;
}

bool MakeFallbackJournalDirectory() {
  std::string directory = FallbackJournalDirectory();
  if (directory.empty()) {
    errno = ENOENT;
    return false;
  }
  // Each level that may be missing, from the top: the state directory
  // itself, and under HOME also .local and .local/state.
  const char* state = std::getenv("XDG_STATE_HOME");
  bool under_home = state == nullptr || state[0] != '/';
  std::string state_directory = DirectoryOf(directory);
  const std::string levels[] = {under_home ? DirectoryOf(state_directory) : state_directory,
                                state_directory, directory};
  for (const std::string& level : levels) {
    if (SaveCalls().make_directory(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

TemporaryFile::TemporaryFile(const std::string& path, mode_t mode) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileDescriptor created(SaveCalls().create_exclusive(path.c_str(), mode));
    if (created.get() < 0) {
      if (errno != EEXIST || attempt > 0 || !RemoveDeadTemporaryFile(path)) {
        if (errno == 0) errno = EEXIST;
        return;
      }
      continue;
    }
    // Another writer may have opened the new file and taken it for a dead
    // one's before this one held it: it then removes it, and this one starts
    // again. A file system without flock() has no such writers to fear.
    int locked = ::flock(created.get(), LOCK_EX | LOCK_NB);
    if ((locked == 0 || errno != EWOULDBLOCK) && NamesFile(path, created.get())) {
      hold_.Reset(::dup(created.get()));
      if (hold_.get() < 0) {
        int error = errno;
        (void)SaveCalls().unlink(path.c_str());
        errno = error;
        return;
      }
      data_.Reset(created.get());
      created.Release();
      return;
    }
  }
  errno = EEXIST;
}

bool RemoveDeadTemporaryFile(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return errno == ENOENT;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A living writer holds its temporary file from creation to rename.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Renamed or replaced since it was opened: the name is not this file's.
  if (!NamesFile(path, fd.get())) return false;
  return SaveCalls().unlink(path.c_str()) == 0;
}

}  // namespace fltsim::platform
