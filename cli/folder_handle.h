// One folder opened for the tree search of `check` and `list`, by each OS's
// own means. On POSIX it is a descriptor, and a subfolder opens relative to
// it: no path is resolved from the root again at each level, so a search is
// linear in the number of folders at any depth. On Windows it is the path,
// which the OS resolves whole (and whose length it limits anyway).
#ifndef FLTSIM_CLI_FOLDER_HANDLE_H
#define FLTSIM_CLI_FOLDER_HANDLE_H

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <filesystem>
#endif

namespace fltsim::cli {

// Which folder it is, whatever the path it was reached by: device and inode,
// or volume and file index.
struct FolderIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FolderIdentity&) const = default;
};

struct FolderEntry {
  std::string name;
  bool folder = false;  // links followed: a link to a folder is a folder
};

// A search keeps the handle of every this-many-th level open, and of the
// level it lists; the others reopen from the nearest one kept. On POSIX
// that bounds the descriptors a deep tree holds (1,024 is a usual limit).
#ifdef _WIN32
inline constexpr size_t kHandleKeptEvery = 1;  // a path costs no handle
#else
inline constexpr size_t kHandleKeptEvery = 32;
#endif

// Not thread-safe; moves, never copies.
class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle() { Close(); }
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens the folder `name` of the open folder `parent`, or with no parent
  // the folder at `path`; `path` names the folder in either case. Links are
  // followed.
  std::error_code Open(const FolderHandle* parent, const std::string& name, std::string_view path,
                       FolderIdentity* identity);
  bool is_open() const;
  void Close();
  // The folder's entries but . and .., in no particular order.
  std::error_code List(std::vector<FolderEntry>* entries) const;

 private:
#ifdef _WIN32
  std::filesystem::path path_;
#else
  int descriptor_ = -1;
#endif
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FOLDER_HANDLE_H
