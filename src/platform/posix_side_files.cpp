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

#include "platform/journal_format.h"
#include "platform/posix_calls.h"

namespace fltsim::platform {
namespace {

// ".<name>" for both side files: shortened by the longer suffix, so that the
// two names of one target always share their start.
std::string SideFileStem(const std::string& target) {
  std::string journal = SideFileName(BaseNameOf(target), kJournalSuffix, NAME_MAX);
  return DirectoryOf(target) + "/" + journal.substr(0, journal.size() - kJournalSuffix.size());
}

bool NamesFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat opened {};
  return Calls().lstat(path.c_str(), &named) == 0 && Calls().fstat(fd, &opened) == 0 &&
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
    if (Calls().mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

TemporaryFile::TemporaryFile(const std::string& path, mode_t mode) {
  // A dead writer's file, then perhaps this one's own from a try that could
  // not tell whether it held the name.
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FileDescriptor created(CreateNew(path, mode));
    if (created.get() < 0) {
      if (errno != EEXIST || attempt + 1 == kAttempts || !RemoveDeadTemporaryFile(path)) {
        if (errno == 0) errno = EEXIST;
        return;
      }
      continue;
    }
    // Another writer may have opened the new file and taken it for a dead
    // one's before this one held it: it then removes it, and this one starts
    // again. A file system without flock() has no such writers to fear.
    int locked = Calls().flock(created.get(), LOCK_EX | LOCK_NB);
    if ((locked == 0 || errno != EWOULDBLOCK) && NamesFile(path, created.get())) {
      hold_.Reset(Calls().dup(created.get()));
      if (hold_.get() < 0) {
        int error = errno;
        (void)Calls().unlink(path.c_str());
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
  FileDescriptor fd(
      Calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) return errno == ENOENT;
  struct stat status {};
  if (Calls().fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A living writer holds its temporary file from creation to rename.
  if (Calls().flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Renamed or replaced since it was opened: the name is not this file's.
  if (!NamesFile(path, fd.get())) return false;
  return Calls().unlink(path.c_str()) == 0;
}

}  // namespace fltsim::platform
