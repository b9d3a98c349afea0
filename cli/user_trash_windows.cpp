#include "user_trash.h"

namespace fltsim::cli {

// Moving a folder to the Recycle Bin (SHFileOperationW, IFileOperation)
// would bring the shell into a program that needs only kernel32: not in
// this build. remove refuses before it changes anything.
Status PrepareTrash(const std::filesystem::path&) {
  return Status::Invalid(
      "this build cannot move folders to the Recycle Bin; --purge deletes the folder instead");
}

Status MoveToTrash(const std::filesystem::path& item, const std::filesystem::path& original) {
  (void)original;
  return Status::Invalid("cannot move " + item.string() + " to the Recycle Bin in this build");
}

}  // namespace fltsim::cli
