// A simulated disk under the real file system, for power-loss tests.
//
// Installed in the platform layer's table of system calls, the model lets
// every call through to the real file system and remembers, beside it, what
// a disk would still hold after a power loss:
//   - a file's contents as of its last fsync (a file that was there when the
//     model started counts as synced; one created since, as empty);
//   - a directory's entries as of its last fsync (opened O_DIRECTORY and
//     fsync'ed); entries created, renamed or removed since are not durable.
// Only fsync makes anything durable; which other calls a save makes, and in
// what order, does not matter to the model.
//
// The power goes out at a chosen call: that call and every later one fail
// with EIO and change nothing. Settle() then turns the real files under the
// root into one of the disks the loss could leave: every file or directory
// whose unsynced changes are uncertain either kept all of them ("landed") or
// none. Files keep their device and inode number where the disk keeps them,
// so a journal that names its file by inode still finds it: a file that a
// rename or unlink takes a name from is pinned (hard-linked into a directory
// beside the root) until then, which a descriptor still open on it sees as
// one link more.
//
// Limits: each file's or directory's unsynced changes land all together or
// not at all; metadata (mode, owner, attributes, times) is taken as it is at
// the loss, and a file whose contents are put back gets new times; a
// directory that vanished during the run comes back as a new one. One model
// is installed at a time.
#ifndef FLTSIM_TESTS_RELIABILITY_POWER_LOSS_MODEL_H
#define FLTSIM_TESTS_RELIABILITY_POWER_LOSS_MODEL_H

#include <sys/types.h>

#include <compare>
#include <map>
#include <string>
#include <vector>

namespace fltsim::testing {

class PowerLossModel {
 public:
  // Models the disk under `root` (an absolute path; everything there counts
  // as synced now). `pins`, a directory on the same file system outside
  // `root`, keeps removed files alive until Settle(). The power goes out at
  // call `loss_at` (1 for the first call); never when it is 0.
  PowerLossModel(const std::string& root, const std::string& pins, int loss_at);
  ~PowerLossModel();
  PowerLossModel(const PowerLossModel&) = delete;
  PowerLossModel& operator=(const PowerLossModel&) = delete;

  // The calls made so far, the one the loss struck included.
  int calls() const { return calls_; }
  // The call the power went out at ("" while it is on).
  const std::string& lost_at() const { return lost_at_; }

  // What the loss leaves uncertain, one description per file or directory:
  // its unsynced changes may have landed or not. Stops the model (the real
  // calls are back in the table).
  std::vector<std::string> Uncertain();
  // Makes the files under the root the disk where each uncertain change i
  // landed when bit i of `landed` is set. Once per model; returns what
  // landed and what did not, for a message.
  std::string Settle(unsigned landed);

  // For the table's entries: counts the call and tells whether the power is
  // out by now.
  bool PowerOut(const char* call);
  // Remembers what an fsync of `fd` (just done, successfully) made durable.
  void Synced(int fd);
  // Keeps the file at `path`, about to lose that name, alive for Settle().
  // Returns the pin's name to Unpin() when the name stays after all.
  std::string Pin(const char* path);
  void Unpin(const std::string& pin);

 private:
  struct FileKey {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileKey&) const = default;
  };
  struct Entry {
    FileKey key;
    mode_t type;  // the S_IFMT bits
    bool operator==(const Entry&) const = default;
  };
  using Listing = std::map<std::string, Entry>;  // by name
  // One change the loss leaves uncertain: a directory's entries (by its path
  // under the root: ".", "./folder") or a file's contents.
  struct Uncertainty {
    std::string directory;  // empty for a file
    FileKey file{};
    std::string description;
  };

  Listing ListingOf(const std::string& directory) const;
  std::map<std::string, Listing> Tree() const;  // every directory under the root
  std::string PinPath(const FileKey& key) const;
  // "." or "./name..." under the root; "" outside it.
  std::string Relative(const std::string& path) const;
  std::string DurableData(const FileKey& key) const;
  std::string CurrentData(const FileKey& key) const;

  std::string root_;
  std::string pins_;
  int loss_at_;
  int calls_ = 0;
  std::string lost_at_;
  // Why the model lost track, found inside a call; Uncertain() reports it.
  std::string trouble_;
  std::map<std::string, Listing> durable_entries_;  // by path under the root
  std::map<FileKey, std::string> durable_data_;
  // Filled by Uncertain().
  bool stopped_ = false;
  std::map<std::string, Listing> current_entries_;
  std::vector<Uncertainty> uncertain_;
};

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_RELIABILITY_POWER_LOSS_MODEL_H
