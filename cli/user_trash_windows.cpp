// Windows: the Recycle Bin, through the shell's own delete (shell32), which
// puts an item there when it can and records where it was.
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <string>
#include <system_error>

#include "path_text.h"
#include "private_files.h"
#include "user_trash.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

// To the bin, never asking, showing no progress and no error box: but with
// FOF_WANTNUKEWARNING, which the documentation says partly overrides
// FOF_NOCONFIRMATION, so that an item the bin cannot take (too large, or a
// drive with the bin turned off) is never deleted without the user's word:
// the shell asks first, and a "no" aborts with the folder still there.
constexpr FILEOP_FLAGS kToBin = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING |
                                FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

Status ToRecycleBin(const fs::path& path) {
  std::error_code error;
  fs::path full = fs::absolute(path, error);
  if (error) return Status::IoError(PathText(path) + ": " + error.message());
  // A list of names, each ended by a NUL, and the list by another.
  std::wstring from = full.make_preferred().native();
  from.push_back(L'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = kToBin;
  int result = ::SHFileOperationW(&operation);
  if (result != 0) {
    return Status::IoError("the shell could not move it (error " + std::to_string(result) + ")");
  }
  if (operation.fAnyOperationsAborted || Exists(full)) {
    return Status::IoError(
        "the Recycle Bin cannot take it (too large, or the drive keeps none; remove --purge "
        "deletes such a folder for good)");
  }
  return Status::Ok();
}

}  // namespace

// Only a fixed drive has a Recycle Bin; from a removable or network drive
// the shell would delete the folder for good.
Status PrepareTrash(const fs::path& folder) {
  std::error_code error;
  fs::path full = fs::absolute(folder, error);
  wchar_t root[MAX_PATH + 1] = L"";
  if (error || !::GetVolumePathNameW(full.c_str(), root, MAX_PATH + 1)) {
    return Status::IoError("cannot find the drive of " + PathText(folder));
  }
  if (::GetDriveTypeW(root) != DRIVE_FIXED) {
    return Status::Invalid(PathText(fs::path(root)) +
                           " is a removable or network drive, which has no Recycle Bin; --purge "
                           "deletes the folder instead");
  }
  return Status::Ok();
}

// The bin restores an item to where the shell took it from: so the folder
// goes back to its place beside the file first (the journal's trash record
// lets a later command find it there), and back aside when the bin refuses.
Status MoveToTrash(const fs::path& item, const fs::path& original) {
  const bool moved = item != original;
  if (moved) {
    if (Status back = MoveWithoutReplacing(item, original); !back.ok()) return back;
  }
  Status binned = ToRecycleBin(original);
  if (!binned.ok() && moved && Exists(original)) (void)MoveWithoutReplacing(original, item);
  return binned;
}

}  // namespace fltsim::cli
