// Files and folders that only this user's fltsim makes, and the checks that
// tell them from anything else at their names: what an import's journal and
// staging folder are, so that recovery acts on nothing another user (or
// another program) put there.
//
// "Provably ours" is, on POSIX: not a symbolic link, owned by this process's
// user, with the mode fltsim gives it (0600 for a file, 0700 for a folder),
// and a file with one link. On Windows: not a reparse point, owned by this
// process's user (or the owner its token gives new files), and a file with
// one link. One implementation per system: private_files_posix.cpp,
// private_files_windows.cpp.
#ifndef FLTSIM_CLI_PRIVATE_FILES_H
#define FLTSIM_CLI_PRIVATE_FILES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core_api/basics.h"

namespace fltsim::cli {

// What a folder is, whatever name it has now: device and inode, or volume
// and file index. A rename on one file system keeps it.
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FolderId&) const = default;
};

// The identity of the folder at `path` itself (a link there is not
// followed); false when no folder is there.
bool FolderIdentity(const std::filesystem::path& path, FolderId* id);

// Creates a folder that only this user may enter (POSIX: mode 0700;
// Windows: the access it inherits, as every file fltsim writes there).
// AlreadyExists when anything stands at its name.
Status MakePrivateFolder(const std::filesystem::path& path);

// Ok when `path` is a folder that is provably ours; NotFound when nothing
// is there; Invalid saying why otherwise.
Status CheckPrivateFolder(const std::filesystem::path& path);

// Creates the file new with `bytes`, flushed to disk, readable and
// writable by this user only. Never replaces, never follows a link:
// AlreadyExists when anything stands at its name.
Status CreatePrivateFile(const std::filesystem::path& path, std::string_view bytes);

// Reads the file when it is provably ours and at most `max_bytes` long.
// NotFound when nothing is there; Invalid saying why otherwise (a link, a
// folder, another owner, another mode, several links).
Status ReadPrivateFile(const std::filesystem::path& path, size_t max_bytes, std::string* bytes);

// Appends `bytes` to a file that is provably ours, flushed to disk.
Status AppendToPrivateFile(const std::filesystem::path& path, std::string_view bytes);

// Moves a file or folder to `to` on the same file system in one step,
// never replacing anything there: AlreadyExists when `to` is taken.
Status MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the names created, moved or removed in `folder` durable (POSIX: an
// fsync of the folder; Windows has no such step). Errors are ignored: the
// names are there for every later call either way.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PRIVATE_FILES_H
