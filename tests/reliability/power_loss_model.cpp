/*
 * Replaces the platform layer's call table with one that counts each call, forwards it to the real
 * one while the power is on and fails it with EIO afterwards. Successful fsyncs update a record of
 * durable contents and directory entries, while renames and unlinks first hard-link the file that
 * loses a name into the pin directory. Uncertain() takes the table back, compares the real tree
 * with that record and lists the differences; Settle() then undoes those that did not land. The
 * table's functions reach the model through one global pointer, so a single model at a time is in
 * force.
 */
#include "reliability/power_loss_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "platform/posix_calls.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;
using platform::Calls;
using platform::PosixCalls;
using platform::RealCalls;

// A call added to the table must be taught to the model: what it can make
// durable or remove, and that it fails once the power is out.
static_assert(sizeof(PosixCalls) == 25 * sizeof(void*),
              "a new call in platform::PosixCalls: add it to the power-loss model");

// The table holds plain functions that carry no state, so they find their model here. Unless()
// uses the pointer unchecked: it must be set whenever kModelCalls is in the table.
PowerLossModel* installed = nullptr;

// Forwards to the real call while the power is on; `failed` once it is out.
template <typename Result, typename Real>
Result Unless(const char* call, Result failed, const Real& real) {
  // Counting comes before the real call, so the call the loss strikes is counted but never reaches
  // the file system.
  if (installed->PowerOut(call)) {
    errno = EIO;
    return failed;
  }
  return real();
}

// Removes a name after keeping its file alive, and gives the pin back when
// the name stays after all.
template <typename Remove>
int Removing(const char* path, const Remove& remove) {
  // The pin has to come first: once the last name is gone, no link to the file can be made. When a
  // rename's target does not exist yet, Pin() returns an empty string and there is nothing to
  // undo.
  std::string pin = installed->Pin(path);
  int result = remove();
  if (result != 0) {
    // Unpin() makes a system call of its own that may overwrite errno, and the caller must see the
    // error of the failed removal.
    int error = errno;
    installed->Unpin(pin);
    errno = error;
  }
  return result;
}

// Each entry forwards through RealCalls(), not Calls(): the latter would lead back into this table
// while the model is installed.
const PosixCalls kModelCalls = {
    .open = [](const char* path, int flags, mode_t mode) {
      return Unless("open", -1, [&] { return RealCalls().open(path, flags, mode); });
    },
    .close = [](int fd) {
      // The descriptor goes all the same, as Linux's close does on an error.
      int result = RealCalls().close(fd);
      return Unless("close", -1, [&] { return result; });
    },
    .read = [](int fd, void* buffer, size_t size) {
      return Unless("read", ssize_t{-1}, [&] { return RealCalls().read(fd, buffer, size); });
    },
    .writev = [](int fd, const iovec* pieces, int count) {
      return Unless("writev", ssize_t{-1}, [&] { return RealCalls().writev(fd, pieces, count); });
    },
    .lseek = [](int fd, off_t offset, int whence) {
      return Unless("lseek", off_t{-1}, [&] { return RealCalls().lseek(fd, offset, whence); });
    },
    .fstat = [](int fd, struct stat* status) {
      return Unless("fstat", -1, [&] { return RealCalls().fstat(fd, status); });
    },
    .stat = [](const char* path, struct stat* status) {
      return Unless("stat", -1, [&] { return RealCalls().stat(path, status); });
    },
    .lstat = [](const char* path, struct stat* status) {
      return Unless("lstat", -1, [&] { return RealCalls().lstat(path, status); });
    },
    .realpath = [](const char* path, char* resolved) {
      return Unless("realpath", static_cast<char*>(nullptr),
                    [&] { return RealCalls().realpath(path, resolved); });
    },
    .flock = [](int fd, int operation) {
      return Unless("flock", -1, [&] { return RealCalls().flock(fd, operation); });
    },
    .get_record_lock = [](int fd, struct flock* probe) {
      return Unless("fcntl(F_GETLK)", -1, [&] { return RealCalls().get_record_lock(fd, probe); });
    },
    .dup = [](int fd) { return Unless("dup", -1, [&] { return RealCalls().dup(fd); }); },
    .chmod = [](const char* path, mode_t mode) {
      return Unless("chmod", -1, [&] { return RealCalls().chmod(path, mode); });
    },
    .fchmod = [](int fd, mode_t mode) {
      return Unless("fchmod", -1, [&] { return RealCalls().fchmod(fd, mode); });
    },
    .fchown = [](int fd, uid_t owner, gid_t group) {
      return Unless("fchown", -1, [&] { return RealCalls().fchown(fd, owner, group); });
    },
    .fallocate = [](int fd, off_t length) {
      // Returns its error, as posix_fallocate does.
      return installed->PowerOut("fallocate") ? EIO : RealCalls().fallocate(fd, length);
    },
    .ftruncate = [](int fd, off_t length) {
      return Unless("ftruncate", -1, [&] { return RealCalls().ftruncate(fd, length); });
    },
    .fsync = [](int fd) {
      return Unless("fsync", -1, [&] {
        int result = RealCalls().fsync(fd);
        // A failed fsync makes nothing durable here, so the record keeps the state of the last
        // successful one.
        if (result == 0) installed->Synced(fd);
        return result;
      });
    },
    .rename = [](const char* from, const char* to) {
      // The file pinned is the one at the target, which the rename may replace. The renamed file
      // itself lives on under its new name.
      return Unless("rename", -1,
                    [&] { return Removing(to, [&] { return RealCalls().rename(from, to); }); });
    },
    .unlink = [](const char* path) {
      return Unless("unlink", -1,
                    [&] { return Removing(path, [&] { return RealCalls().unlink(path); }); });
    },
    .link = [](const char* from, const char* to) {
      return Unless("link", -1, [&] { return RealCalls().link(from, to); });
    },
    .mkdir = [](const char* path, mode_t mode) {
      return Unless("mkdir", -1, [&] { return RealCalls().mkdir(path, mode); });
    },
    .flistxattr = [](int fd, char* names, size_t size) {
      return Unless("flistxattr", ssize_t{-1},
                    [&] { return RealCalls().flistxattr(fd, names, size); });
    },
    .fgetxattr = [](int fd, const char* name, void* value, size_t size) {
      return Unless("fgetxattr", ssize_t{-1},
                    [&] { return RealCalls().fgetxattr(fd, name, value, size); });
    },
    .fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
      return Unless("fsetxattr", -1,
                    [&] { return RealCalls().fsetxattr(fd, name, value, size, flags); });
    },
};

// The model cannot go on: a system call of its own failed.
[[noreturn]] void Fail(const std::string& what) {
  // The message takes the reason from errno, so call this straight after the failing call, before
  // anything else can change it.
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The whole file from its start; `fd` may be open for writing only.
std::string ReadAll(int fd) {
  // Opening through /proc gives a file offset of its own, starting at 0, so reading here does not
  // move the position of the descriptor the save is using.
  int readable = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (readable < 0) Fail("cannot reopen a synced file");
  std::string bytes;
  char buffer[65536];
  for (ssize_t count; (count = ::read(readable, buffer, sizeof buffer)) != 0;) {
    if (count < 0) Fail("cannot read a synced file");
    bytes.append(buffer, static_cast<size_t>(count));
  }
  ::close(readable);
  return bytes;
}

std::string ReadPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot read " + path);
  std::string bytes = ReadAll(fd);
  ::close(fd);
  return bytes;
}

// Puts `bytes` into the file at `path`, which stays the same file.
void WritePath(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path);
  // A write may take only part of the bytes, so the loop goes on from where it stopped. With no
  // bytes at all the file is simply left truncated to nothing.
  for (size_t done = 0; done < bytes.size();) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail("cannot write " + path);
    done += static_cast<size_t>(count);
  }
  ::close(fd);
}

}  // namespace

PowerLossModel::PowerLossModel(const std::string& root, const std::string& pins, int loss_at)
    : root_(fs::canonical(root).string()), pins_(pins), loss_at_(loss_at) {
  // Pins are named by device and inode, and an existing pin counts as the right file. Leftovers of
  // an earlier run could carry a number that now belongs to another file.
  fs::remove_all(pins_);
  fs::create_directories(pins_);
  // What is there now is what the disk holds.
  durable_entries_ = Tree();
  for (const auto& [directory, listing] : durable_entries_) {
    for (const auto& [name, entry] : listing) {
      if (S_ISREG(entry.type)) {
        // A file with two names is read twice, and both reads store the same bytes under its one
        // key.
        durable_data_[entry.key] = ReadPath(root_ + "/" + directory + "/" + name);
      }
    }
  }
  installed = this;
  Calls() = kModelCalls;
}

PowerLossModel::~PowerLossModel() {
  // Uncertain() may have put the real calls back already; then there is nothing left to undo.
  if (installed == this) {
    Calls() = RealCalls();
    installed = nullptr;
  }
}

bool PowerLossModel::PowerOut(const char* call) {
  ++calls_;
  // With loss_at_ 3, calls 1 and 2 go through and call 3 and all later ones fail; lost_at_ keeps
  // the name of call 3 only.
  if (loss_at_ == 0 || calls_ < loss_at_) return false;
  if (lost_at_.empty()) lost_at_ = call;
  return true;
}

void PowerLossModel::Synced(int fd) {
  // Called from inside the library, which must not see the model's failure:
  // Uncertain() reports it.
  try {
    // The model's own work uses the system calls directly, not the table, so it neither counts as
    // a call of the save nor fails with the power out.
    struct stat status {};
    if (::fstat(fd, &status) != 0) Fail("cannot look at a synced descriptor");
    if (S_ISREG(status.st_mode)) {
      // The whole file is recorded, not just what was written through this descriptor. The key is
      // the inode, so a later rename does not disturb the record.
      durable_data_[{status.st_dev, status.st_ino}] = ReadAll(fd);
    } else if (S_ISDIR(status.st_mode)) {
      std::error_code unnamed;
      fs::path directory = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), unnamed);
      std::string relative = unnamed ? "" : Relative(directory.string());
      // Replaces the directory's whole listing, so creations, renames and removals up to now
      // become durable together. Subdirectories keep their own records and need their own fsync.
      if (!relative.empty()) durable_entries_[relative] = ListingOf(root_ + "/" + relative);
    }
  } catch (const std::exception& error) {
    if (trouble_.empty()) trouble_ = error.what();
  }
}

std::string PowerLossModel::Pin(const char* path) {
  struct stat status {};
  // A directory cannot be hard-linked, and a path outside the root is not part of the modelled
  // disk. The empty result makes Unpin() do nothing.
  if (Relative(path).empty() || ::lstat(path, &status) != 0 || S_ISDIR(status.st_mode)) return "";
  std::string pin = PinPath({status.st_dev, status.st_ino});
  // link() does not follow a symbolic link: the link itself is kept.
  if (::link(path, pin.c_str()) == 0) return pin;
  if (errno != EEXIST && trouble_.empty()) trouble_ = std::string("cannot pin ") + path;
  return "";  // EEXIST: pinned already, by an earlier removal of another name
}

void PowerLossModel::Unpin(const std::string& pin) {
  // Pin() returns a name only for a link it has just made, so a pin from an earlier removal is
  // never deleted here.
  if (!pin.empty()) (void)::unlink(pin.c_str());
}

PowerLossModel::Listing PowerLossModel::ListingOf(const std::string& directory) const {
  Listing listing;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) {
      Fail("cannot look at " + entry.path().string());
    }
    // Only the type bits are kept, so a change of permissions does not make two listings differ.
    listing[entry.path().filename().string()] = {{status.st_dev, status.st_ino},
                                                 status.st_mode & S_IFMT};
  }
  return listing;
}

std::map<std::string, PowerLossModel::Listing> PowerLossModel::Tree() const {
  std::map<std::string, Listing> tree;
  std::vector<std::string> pending = {"."};
  while (!pending.empty()) {
    std::string directory = pending.back();
    pending.pop_back();
    // Paths grow from "." to "./folder", the same form Relative() returns, so that Synced() and
    // this walk use the same keys. A symbolic link to a directory is listed but not entered.
    Listing& listing = tree[directory] = ListingOf(root_ + "/" + directory);
    for (const auto& [name, entry] : listing) {
      if (S_ISDIR(entry.type)) pending.push_back(directory + "/" + name);
    }
  }
  return tree;
}

std::string PowerLossModel::PinPath(const FileKey& key) const {
  char name[64];
  // Device 2049 and inode 42 give "/801-2a". All names of one file share one pin.
  std::snprintf(name, sizeof name, "/%jx-%jx", static_cast<uintmax_t>(key.device),
                static_cast<uintmax_t>(key.inode));
  return pins_ + name;
}

std::string PowerLossModel::Relative(const std::string& path) const {
  // The directory is resolved, not the name: a name may be a symbolic link.
  fs::path absolute = fs::absolute(path).lexically_normal();
  std::error_code missing;
  fs::path directory = fs::canonical(absolute.parent_path(), missing);
  if (missing) return "";
  fs::path relative = (directory / absolute.filename()).lexically_relative(root_);
  // With the root /t/disk, /t/disk/folder/a.cfg becomes "./folder/a.cfg", /t/disk itself ".", and
  // /t/pins, which comes out as "../pins", the empty string.
  if (relative.empty() || *relative.begin() == "..") return "";
  return relative == "." ? "." : "./" + relative.string();
}

std::string PowerLossModel::DurableData(const FileKey& key) const {
  auto found = durable_data_.find(key);
  return found != durable_data_.end() ? found->second : "";  // created since, never synced
}

std::string PowerLossModel::CurrentData(const FileKey& key) const { return ReadPath(PinPath(key)); }

std::vector<std::string> PowerLossModel::Uncertain() {
  if (!trouble_.empty()) throw std::runtime_error(trouble_);
  // The comparison runs once. Settle() calls this again and must find the same list in the same
  // order, because bit i refers to position i.
  if (!stopped_) {
    stopped_ = true;
    if (installed == this) {
      Calls() = RealCalls();
      installed = nullptr;
    }
    current_entries_ = Tree();
    // Every file stays reachable while Settle() rearranges the names.
    std::map<FileKey, std::string> files;  // a name of each, for messages
    for (const auto* tree : {&current_entries_, &durable_entries_}) {
      for (const auto& [directory, listing] : *tree) {
        for (const auto& [name, entry] : listing) {
          // The current tree is visited first and emplace() keeps the first name, so a durable
          // name is used only for files that have no current one. substr(2) drops the leading
          // "./".
          if (S_ISREG(entry.type)) files.emplace(entry.key, (directory + "/" + name).substr(2));
        }
      }
    }
    for (const auto& [directory, listing] : current_entries_) {
      for (const auto& [name, entry] : listing) {
        std::string path = root_ + "/" + directory + "/" + name;
        // Files that only the durable listings still know were pinned when they lost their name;
        // this adds those that have one now.
        if (!S_ISDIR(entry.type) && ::link(path.c_str(), PinPath(entry.key).c_str()) != 0 &&
            errno != EEXIST) {
          Fail("cannot pin " + path);
        }
      }
    }
    std::set<std::string> directories;
    for (const auto* tree : {&current_entries_, &durable_entries_}) {
      for (const auto& [directory, listing] : *tree) directories.insert(directory);
    }
    auto listing_in = [](const std::map<std::string, Listing>& tree, const std::string& directory) {
      auto found = tree.find(directory);
      return found != tree.end() ? found->second : Listing{};
    };
    for (const std::string& directory : directories) {
      // A directory found in one tree only is compared with an empty listing. A new, empty
      // directory is therefore no change of its own, only an entry in its parent.
      if (listing_in(durable_entries_, directory) != listing_in(current_entries_, directory)) {
        uncertain_.push_back({directory, {}, "entries of " + directory});
      }
    }
    for (const auto& [key, name] : files) {
      // Without a pin the file's bytes are gone and no disk holding it could be made, so the run
      // stops rather than settle on a wrong image.
      if (::access(PinPath(key).c_str(), F_OK) != 0) {
        throw std::runtime_error(name + " was removed by a call the model does not know");
      }
      if (DurableData(key) != CurrentData(key)) {
        uncertain_.push_back({"", key, "contents of " + name});
      }
    }
  }
  std::vector<std::string> descriptions;
  for (const Uncertainty& change : uncertain_) descriptions.push_back(change.description);
  return descriptions;
}

std::string PowerLossModel::Settle(unsigned landed) {
  (void)Uncertain();
  // The image starts as if everything had landed, and each change that did not is rolled back in
  // it. With two changes and `landed` 1, change 0 stays and change 1 is undone.
  std::map<std::string, Listing> image = current_entries_;
  std::string landed_list = "nothing";
  std::string lost_list = "nothing";
  auto add_to = [](std::string& list, const std::string& description) {
    list = list == "nothing" ? description : list + ", " + description;
  };
  for (size_t i = 0; i < uncertain_.size(); ++i) {
    const Uncertainty& change = uncertain_[i];
    bool lands = (landed >> i & 1U) != 0;
    add_to(lands ? landed_list : lost_list, change.description);
    if (lands) continue;
    if (!change.directory.empty()) {
      auto durable = durable_entries_.find(change.directory);
      image[change.directory] = durable != durable_entries_.end() ? durable->second : Listing{};
    } else {
      // Writing through the pin keeps the inode, so every name of the file shows the old bytes. A
      // file created during the run and never synced becomes empty.
      WritePath(PinPath(change.file), DurableData(change.file));
    }
  }
  // Top down from the root: each directory gets the entries of the image.
  std::vector<std::string> pending = {"."};
  while (!pending.empty()) {
    std::string directory = pending.back();
    pending.pop_back();
    std::string path = root_ + "/" + directory;
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make " + path);
    // A directory that comes back only through its parent's old entries may have no listing in the
    // image; it then gets an empty one.
    const Listing& wanted = image[directory];
    for (const auto& [name, entry] : ListingOf(path)) {
      auto kept = wanted.find(name);
      // A name that now belongs to another file must go too, since link() does not replace an
      // existing name. Files deleted along with a directory survive through their pins.
      if (kept == wanted.end() || kept->second.key != entry.key) fs::remove_all(path + "/" + name);
    }
    for (const auto& [name, entry] : wanted) {
      std::string named = path + "/" + name;
      if (S_ISDIR(entry.type)) {
        // Pushed only after this directory exists, so mkdir() finds the parent in place.
        pending.push_back(directory + "/" + name);
      } else if (::link(PinPath(entry.key).c_str(), named.c_str()) != 0 && errno != EEXIST) {
        Fail("cannot give back " + named);
      }
    }
  }
  // Last, because the links above were made from the pins. Files that no directory of the image
  // names disappear here.
  fs::remove_all(pins_);
  return "landed: " + landed_list + "; lost: " + lost_list;
}

}  // namespace fltsim::testing
