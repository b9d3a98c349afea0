// The user's trash, where `fltsim remove` puts a variation's folder so that
// it can be restored.
//
// POSIX keeps to the freedesktop.org trash layout: the home trash
// $XDG_DATA_HOME/Trash (~/.local/share/Trash) when the folder is on its
// file system, else the volume's own, $topdir/.Trash/$uid (when the
// administrator made $topdir/.Trash, sticky) or $topdir/.Trash-$uid. The
// folder goes into files/NAME by one rename, after info/NAME.trashinfo
// names where it was (Path=) and when (DeletionDate=); NAME is made unique.
// Windows uses the Recycle Bin, through the shell's delete (SHFileOperationW
// with FOF_ALLOWUNDO), which records where an item was: MoveToTrash first
// moves the folder back to `original`, so that it is restored there, and
// back to `item` when the bin cannot take it. The shell is told never to
// delete for good without asking (FOF_WANTNUKEWARNING); PrepareTrash
// refuses a drive that has no bin (removable or network).
#ifndef FLTSIM_CLI_USER_TRASH_H
#define FLTSIM_CLI_USER_TRASH_H

#include <filesystem>

#include "core_api/basics.h"

namespace fltsim::cli {

// Makes sure the trash for a folder at `near` (one that exists on the same
// file system) can take it, creating its folders when missing; fails saying
// why otherwise, before anything is moved.
Status PrepareTrash(const std::filesystem::path& near);

// Moves `item` into the trash as the folder deleted from `original` (its
// place before a removal set it aside on the same file system; `item` may
// be `original`). On failure the folder is at `item` or at `original`.
Status MoveToTrash(const std::filesystem::path& item, const std::filesystem::path& original);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_USER_TRASH_H
