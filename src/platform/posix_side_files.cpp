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
#include "platform/posix_io.h"

namespace fltsim::platform {
namespace {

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

// The state directory, and how much of it must exist: under an
// XDG_STATE_HOME that the user chose, fltsim makes every missing level;
// under the home directory, only what lies below it.
struct StatePlace {
  std::string directory;
  size_t creatable_from = 0;
};

StatePlace StatePlaceOf() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is invalid, and ignored, by the XDG rules.
  if (state != nullptr && state[0] == '/') return {std::string(state) + "/fltsim", 0};
  std::string home = HomeDirectory();
  if (home.empty()) return {};
  return {home + "/.local/state/fltsim", home.size()};
}

Status UseIfPrivate(const std::string& place, const struct stat& status, std::string* directory) {
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 022) != 0) {
    return Status::AccessDenied(place +
                                ": not used for fltsim's journals: it must be a directory of "
                                "this user that nobody else can write");
  }
  *directory = place;
  return Status::Ok();
}

}  // namespace

std::string TemporaryPathFor(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return DirectoryOf(target) + "/" + SideFileName(name, kTemporarySuffix, NAME_MAX);
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

FileState StateOf(const struct stat& status) {
  auto nanoseconds = [](const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  return {true,
          static_cast<uint64_t>(status.st_dev),
          static_cast<uint64_t>(status.st_ino),
          static_cast<uint64_t>(status.st_size),
          nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim)};
}

Status FindStateDirectory(std::string* directory) {
  StatePlace place = StatePlaceOf();
  if (place.directory.empty()) return Status::NotFound("no home directory");
  struct stat status {};
  if (Calls().stat(place.directory.c_str(), &status) != 0) {
    return ErrnoStatus(place.directory, errno);
  }
  return UseIfPrivate(place.directory, status, directory);
}

Status OpenStateDirectory(std::string* directory) {
  StatePlace place = StatePlaceOf();
  if (place.directory.empty()) {
    return Status::NotFound(
        "no directory for fltsim's journals: neither XDG_STATE_HOME nor a home directory is set");
  }
  // Mostly it is there: one look settles it. Else each missing level from
  // the top, as `mkdir -p -m 0700` would, each flushed into its parent: a
  // journal made in it must outlast a power loss, and so must its name.
  const std::string& whole = place.directory;
  struct stat status {};
  if (Calls().stat(whole.c_str(), &status) != 0) {
    for (size_t slash = whole.find('/', place.creatable_from + 1);;
         slash = whole.find('/', slash + 1)) {
      std::string level = whole.substr(0, slash);
      if (Calls().mkdir(level.c_str(), 0700) != 0) {
        if (errno != EEXIST) return ErrnoStatus(level, errno);
      } else if (!SyncDirectory(DirectoryOf(level))) {
        return ErrnoStatus(DirectoryOf(level), errno);
      }
      if (slash == std::string::npos) break;
    }
    if (Calls().stat(whole.c_str(), &status) != 0) return ErrnoStatus(whole, errno);
  }
  return UseIfPrivate(whole, status, directory);
}

std::string JournalPathIn(const std::string& state_directory, FileIdentity file) {
  char name[96];
  std::snprintf(name, sizeof name, "/journal-%llx-%llx",
                static_cast<unsigned long long>(file.volume),
                static_cast<unsigned long long>(file.index));
  return state_directory + name;
}

std::string TemporaryRecordPathIn(const std::string& state_directory,
                                  const std::string& temporary) {
  char name[64];
  std::snprintf(name, sizeof name, "/temporary-%016llx",
                static_cast<unsigned long long>(ContentDigest(temporary)));
  return state_directory + name;
}

TemporaryFile::TemporaryFile(const std::string& path, mode_t mode) {
  if (!RemoveDeadTemporaryFile(path)) return;
  // The record comes before the file, so that a kill at any moment leaves
  // nothing the next save cannot prove fltsim's. Best effort: without it a
  // kill strands the file for the user to remove, and saves still work.
  // Only a record this holder made is its own to remove.
  std::string state;
  if (OpenStateDirectory(&state).ok()) {
    record_ = TemporaryRecordPathIn(state, path);
    FileDescriptor made(Calls().open(
        record_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    owns_record_ = made.get() >= 0;
  }
  FileDescriptor created(CreateNew(path, mode));
  if (created.get() < 0) return;  // EEXIST: taken since the look above
  // Held past the rename, against a program that does not take the
  // target's hold; a file system without flock() has no such program.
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
  // The file is renamed or removed by now. errno is kept for the caller.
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
  struct stat named {};
  if (Calls().lstat(path.c_str(), &named) != 0 || Calls().fstat(fd.get(), &status) != 0 ||
      IdentityOf(named) != IdentityOf(status)) {
    return in_the_way();
  }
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
