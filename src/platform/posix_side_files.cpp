#include "platform/posix_side_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/content_digest.h"
#include "platform/posix_calls.h"

namespace fltsim::platform {
namespace {

bool NamesFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat opened {};
  return Calls().lstat(path.c_str(), &named) == 0 && Calls().fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // A host started without HOME (a service, a sandbox) still has a user.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// The state directory, and the first of its levels that fltsim may create
// when missing: under an XDG_STATE_HOME that the user chose, every missing
// level of it; under the home directory, only what lies below it.
struct StatePlace {
  std::string directory;
  size_t creatable_from = 0;  // the length of the part that must exist
};

StatePlace StatePlaceOf() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is invalid, and ignored, by the XDG rules.
  if (state != nullptr && state[0] == '/') return {std::string(state) + "/fltsim", 0};
  std::string home = HomeDirectory();
  if (home.empty()) return {};
  return {home + "/.local/state/fltsim", home.size()};
}

Status CheckPrivate(const std::string& directory, const struct stat& status) {
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
    return Status::AccessDenied(directory +
                                ": not used for fltsim's journals: it must be a directory of "
                                "this user that nobody else can write");
  }
  return Status::Ok();
}

std::string StateFileName(const char* kind, FileIdentity file) {
  char name[96];
  std::snprintf(name, sizeof name, "/%s-%llx-%llx", kind,
                static_cast<unsigned long long>(file.volume),
                static_cast<unsigned long long>(file.index));
  return name;
}

}  // namespace

std::string TemporaryPathFor(const std::string& target) {
  return DirectoryOf(target) + "/" + SideFileName(BaseNameOf(target), kTemporarySuffix, NAME_MAX);
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

FileState StateOf(const struct stat& status) {
  auto nanoseconds = [](const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  FileState state;
  state.known = true;
  state.volume = static_cast<uint64_t>(status.st_dev);
  state.index = static_cast<uint64_t>(status.st_ino);
  state.size = static_cast<uint64_t>(status.st_size);
  state.modified_ns = nanoseconds(status.st_mtim);
  state.changed_ns = nanoseconds(status.st_ctim);
  return state;
}

Status FindStateDirectory(std::string* directory) {
  StatePlace place = StatePlaceOf();
  if (place.directory.empty()) return Status::NotFound("no home directory");
  struct stat status {};
  if (Calls().stat(place.directory.c_str(), &status) != 0) {
    if (errno == ENOENT) return Status::NotFound(place.directory + ": not there");
    return ErrnoStatus(place.directory, errno);
  }
  if (Status trusted = CheckPrivate(place.directory, status); !trusted.ok()) return trusted;
  *directory = place.directory;
  return Status::Ok();
}

Status OpenStateDirectory(std::string* directory) {
  StatePlace place = StatePlaceOf();
  if (place.directory.empty()) {
    return Status::NotFound(
        "no directory for fltsim's journals: neither XDG_STATE_HOME nor a home directory is set");
  }
  // Mostly it is there: one look settles it.
  struct stat status {};
  if (Calls().stat(place.directory.c_str(), &status) == 0) {
    if (Status trusted = CheckPrivate(place.directory, status); !trusted.ok()) return trusted;
    *directory = place.directory;
    return Status::Ok();
  }
  // Each missing level from the top, as `mkdir -p -m 0700` would.
  std::vector<std::string> levels;
  for (size_t slash = place.directory.find('/', place.creatable_from + 1);
       slash != std::string::npos; slash = place.directory.find('/', slash + 1)) {
    levels.push_back(place.directory.substr(0, slash));
  }
  levels.push_back(place.directory);
  for (const std::string& level : levels) {
    if (Calls().mkdir(level.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return ErrnoStatus(level, errno);
    }
    // A journal made in it must outlast a power loss, and so must its name.
    if (!SyncDirectory(DirectoryOf(level))) return ErrnoStatus(DirectoryOf(level), errno);
  }
  if (Calls().stat(place.directory.c_str(), &status) != 0) {
    return ErrnoStatus(place.directory, errno);
  }
  if (Status trusted = CheckPrivate(place.directory, status); !trusted.ok()) return trusted;
  *directory = place.directory;
  return Status::Ok();
}

std::string JournalPathIn(const std::string& state_directory, FileIdentity file) {
  return state_directory + StateFileName("journal", file);
}

std::string TemporaryRecordPathIn(const std::string& state_directory,
                                  const std::string& temporary) {
  char name[64];
  std::snprintf(name, sizeof name, "/temporary-%016llx",
                static_cast<unsigned long long>(ContentDigest(temporary)));
  return state_directory + name;
}

bool IsPrivateFileOfOurs(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 07777) == 0600 && status.st_nlink == 1;
}

TemporaryFile::TemporaryFile(const std::string& path, mode_t mode) {
  // What stands at the name already goes only when a record made before
  // this holder proves it a dead save's.
  if (!RemoveDeadTemporaryFile(path)) return;
  // The record comes before the file: a kill at any moment after it leaves
  // nothing that the next save cannot prove fltsim's. It is best effort:
  // without it, a kill strands the file where only the user removes it, and
  // every later save still works. Only the record this holder made is its
  // to remove: one that stands already is another living writer's, or a
  // dead one's.
  std::string state;
  if (OpenStateDirectory(&state).ok()) {
    record_ = TemporaryRecordPathIn(state, path);
    FileDescriptor made(Calls().open(record_.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                     0600));
    owns_record_ = made.get() >= 0;
  }
  FileDescriptor created(CreateNew(path, mode));
  if (created.get() < 0) return;  // EEXIST: taken since the look above
  // Held until the holder goes, past the rename, so that nobody takes it for
  // a dead save's leftover meanwhile. (Saves of one target take turns under
  // its hold, so that is a program that does not take it.) A file system
  // without flock() has no such program to fear.
  (void)Calls().flock(created.get(), LOCK_EX | LOCK_NB);
  hold_.Reset(Calls().dup(created.get()));
  if (hold_.get() < 0) {
    int error = errno;
    (void)Calls().unlink(path.c_str());
    errno = error;
    return;
  }
  data_.Reset(created.get());
  created.Release();
}

TemporaryFile::~TemporaryFile() {
  // After the rename or the removal of the file: the record names nothing
  // now. errno is kept for the caller, which may still report it.
  if (!owns_record_) return;
  int error = errno;
  (void)Calls().unlink(record_.c_str());
  errno = error;
}

bool RemoveDeadTemporaryFile(const std::string& path) {
  FileDescriptor fd(
      Calls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) {
    if (errno == ENOENT) return true;
    if (errno == ELOOP) errno = EEXIST;  // a link stands there
    return false;
  }
  auto in_the_way = [] {
    errno = EEXIST;
    return false;
  };
  struct stat status {};
  if (Calls().fstat(fd.get(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return in_the_way();
  // A living writer holds its temporary file from creation to rename.
  if (Calls().flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return in_the_way();
  // Renamed or replaced since it was opened: the name is not this file's.
  if (!NamesFile(path, fd.get())) return in_the_way();
  // Only a file that fltsim recorded as its own goes.
  std::string state;
  if (!FindStateDirectory(&state).ok()) return in_the_way();
  std::string record = TemporaryRecordPathIn(state, path);
  struct stat recorded {};
  if (Calls().lstat(record.c_str(), &recorded) != 0 || !S_ISREG(recorded.st_mode) ||
      recorded.st_uid != ::geteuid()) {
    return in_the_way();
  }
  if (Calls().unlink(path.c_str()) != 0) return false;
  (void)Calls().unlink(record.c_str());
  return true;
}

}  // namespace fltsim::platform
