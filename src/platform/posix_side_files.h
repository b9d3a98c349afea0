// The files a save keeps besides the file it writes, and where they go.
//
// Beside the target, in its directory, a save writes only its temporary
// file, `.<name>.fltsim-tmp` (a name so long that this would pass the
// system's limit for one name keeps only its start, followed by a hash of
// the whole name), renamed over the target. Nothing else in that directory is
// ever read or removed, so a call costs the same however full it is.
//
// Everything else lives in the user's own state directory,
//   ${XDG_STATE_HOME:-$HOME/.local/state}/fltsim   (mode 0700)
// which only this user can write, so nobody else can plant a file there:
//   journal-<device>-<inode>    the rollback journal of a file written in
//                               place, named after the file itself, so that
//                               every name of it (a hard link, another
//                               spelling, a symbolic link) finds it
//   temporary-<hash>            an empty record, named after a temporary
//                               file's path, made before that file and kept
//                               while it exists: the proof that a leftover
//                               temporary file is one fltsim made, which
//                               alone may be removed
// A state directory that is not a directory of this user's, closed to
// everybody else, is not used.
#ifndef FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
#define FLTSIM_PLATFORM_POSIX_SIDE_FILES_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/posix_io.h"

namespace fltsim::platform {

std::string TemporaryPathFor(const std::string& target);

FileIdentity IdentityOf(const struct stat& status);
// The fields of `status` that another program's write or rename changes.
FileState StateOf(const struct stat& status);

// The state directory, made (mode 0700, with the parents that are missing)
// when it is not there yet. Fails, naming it, when it cannot be made, or is
// not private (another owner, or writable by others).
Status OpenStateDirectory(std::string* directory);
// The state directory when it exists and is private; NotFound when there is
// none (nothing fltsim left can be there), another failure when it is not
// to be trusted.
Status FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, FileIdentity file);
std::string TemporaryRecordPathIn(const std::string& state_directory,
                                  const std::string& temporary);

// True when `status` is of a file this user made as fltsim makes its own:
// a regular file of this user, mode 0600, with one name.
bool IsPrivateFileOfOurs(const struct stat& status);

// A save's temporary file, created new and held (flock) by this process
// until the holder is destroyed, so that no other writer takes it for a dead
// one's leftover and removes it while it is written or renamed. Its record
// in the state directory lasts as long as the holder.
class TemporaryFile {
 public:
  // Creates `path` with `mode`. When a leftover that fltsim made stands
  // there, it is removed first. On failure fd() is negative and errno says
  // why: EEXIST when a living writer holds the name or something fltsim
  // cannot prove its own stands there.
  TemporaryFile(const std::string& path, mode_t mode);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int fd() const { return data_.get(); }
  // Closes the data descriptor and reports the result; the hold stays.
  bool CloseData() { return data_.Close(); }

 private:
  FileDescriptor data_{-1};
  FileDescriptor hold_{-1};  // the same open file, kept until after the rename
  std::string record_;       // empty when there is no state directory
  bool owns_record_ = false;
};

// Removes `path` when it is the temporary file of a save that was killed:
// a regular file that no living writer holds, with its record in the state
// directory. Anything else at the name (another user's or this user's own
// file, a directory, a link, a file in use) is left alone. True when the
// name is free afterwards; else errno is EEXIST when something stands
// there, or what the look at the name failed with.
bool RemoveDeadTemporaryFile(const std::string& path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
