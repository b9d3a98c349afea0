#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "private_files.h"
#include "user_trash.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

// Gives up on a unique name after this many taken in a row.
constexpr int kMaxNames = 1000;

struct TrashPlace {
  fs::path root;  // holds files/ and info/
  fs::path top;   // the volume's top folder; empty for the home trash
};

Status Failure(const std::string& what, int error) {
  return Status::IoError(what + ": " + std::strerror(error));
}

// The device of `path`, or of the nearest folder above it that exists.
bool DeviceOf(fs::path path, dev_t* device) {
  struct stat status {};
  while (::stat(path.c_str(), &status) != 0) {
    if (!path.has_relative_path()) return false;
    path = path.parent_path();
  }
  *device = status.st_dev;
  return true;
}

fs::path HomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return fs::path(data) / "Trash";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return fs::path(home) / ".local" / "share" / "Trash";
}

// A folder that only this user may enter, made when missing (and its
// parents); a link or another's folder there is refused.
Status OwnFolder(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return Failure("cannot make " + path.string(), errno);
  }
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Failure("cannot read " + path.string(), errno);
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
    return Status::Invalid(path.string() + " is not a folder of this user's");
  }
  return Status::Ok();
}

Status FindTrash(const fs::path& near, TrashPlace* place) {
  fs::path folder = fs::absolute(near).lexically_normal();
  dev_t device = 0;
  if (!DeviceOf(folder, &device)) return Status::NotFound(folder.string() + " is not there");
  fs::path home = HomeTrash();
  dev_t home_device = 0;
  if (!home.empty() && DeviceOf(home, &home_device) && home_device == device) {
    *place = {home, {}};
  } else {
    // The volume's top folder: the highest one above `near` on its device.
    fs::path top = folder;
    dev_t above = 0;
    while (top.has_relative_path() && DeviceOf(top.parent_path(), &above) && above == device) {
      top = top.parent_path();
    }
    std::string uid = std::to_string(::getuid());
    struct stat shared {};
    fs::path admin = top / ".Trash";
    if (::lstat(admin.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
      *place = {admin / uid, top};
    } else {
      *place = {top / (".Trash-" + uid), top};
    }
  }
  for (const fs::path& part : {place->root, place->root / "files", place->root / "info"}) {
    if (Status made = OwnFolder(part); !made.ok()) return made;
  }
  return Status::Ok();
}

// The path as a Path= value: bytes outside the unreserved ones and "/"
// percent-encoded, as in a URI.
std::string Escaped(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                 (byte >= '0' && byte <= '9') || std::strchr("-._~/", c) != nullptr;
    if (plain && byte != 0) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  }
  return text;
}

}  // namespace

Status PrepareTrash(const fs::path& near) {
  TrashPlace place;
  return FindTrash(near, &place);
}

Status MoveToTrash(const fs::path& item, const fs::path& original) {
  TrashPlace place;
  if (Status found = FindTrash(item, &place); !found.ok()) return found;
  std::error_code error;
  fs::path where = fs::weakly_canonical(fs::absolute(original), error);
  if (error) where = fs::absolute(original).lexically_normal();
  std::string path =
      place.top.empty() ? where.string() : where.lexically_relative(place.top).string();
  std::string info = "[Trash Info]\nPath=" + Escaped(path) + "\nDeletionDate=" + Now() + "\n";
  std::string base = original.filename().string();
  for (int number = 1; number <= kMaxNames; ++number) {
    std::string name = number == 1 ? base : base + "." + std::to_string(number);
    fs::path info_file = place.root / "info" / (name + ".trashinfo");
    // The info file first, made new: it reserves the name, and a trash
    // item without one could not be restored.
    Status noted = CreatePrivateFile(info_file, info);
    if (noted.code() == Status::Code::kAlreadyExists) continue;
    if (!noted.ok()) return noted;
    Status moved = MoveWithoutReplacing(item, place.root / "files" / name);
    if (moved.ok()) {
      SyncFolder(place.root / "files");
      return moved;
    }
    fs::remove(info_file, error);
    if (moved.code() != Status::Code::kAlreadyExists) return moved;
  }
  return Status::IoError("no free name in the trash for " + base);
}

}  // namespace fltsim::cli
