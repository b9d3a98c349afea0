// The files a save keeps beside the file it writes, and where they go.
//
// A save writes no file but these two, both named after the target, in its
// directory:
//   .<name>.fltsim-tmp      the new contents, renamed over the target
//   .<name>.fltsim-journal  the old contents, while the target is written
//                           in place
// A name so long that these would pass the system's limit for one name keeps
// only its start, followed by a hash of the whole name. Nothing else in the
// directory is ever read or removed, so a call costs the same however full
// the directory is.
//
// Where the directory cannot take a journal (the caller may write the file
// but not its directory), the journal goes to a per-user directory instead,
// named after the file's device and inode number:
//   ${XDG_STATE_HOME:-$HOME/.local/state}/fltsim/journal-<device>-<inode>
#ifndef FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
#define FLTSIM_PLATFORM_POSIX_SIDE_FILES_H

#include <sys/types.h>

#include <string>

#include "platform/posix_io.h"

namespace fltsim::platform {

std::string TemporaryPathFor(const std::string& target);
std::string JournalPathFor(const std::string& target);

// The per-user journal directory; empty when neither XDG_STATE_HOME nor HOME
// names one.
std::string FallbackJournalDirectory();
// The journal of the file `device`/`inode` in the per-user directory; empty
// as above.
std::string FallbackJournalPath(dev_t device, ino_t inode);
// Creates the per-user directory (mode 0700) if it is missing; false with
// errno set when it cannot be made.
bool MakeFallbackJournalDirectory();

// A save's temporary file, created new and held (flock) by this process
// until the holder is destroyed, so that no other writer takes it for a dead
// one's leftover and removes it while it is written or renamed.
class TemporaryFile {
 public:
  // Creates `path` with `mode`. When a dead writer's file stands there, it is
  // removed first. On failure fd() is negative and errno says why: EEXIST
  // when a living writer holds the name or something fltsim did not write
  // stands there.
  TemporaryFile(const std::string& path, mode_t mode);
  int fd() const { return data_.get(); }
  // Closes the data descriptor and reports the result; the hold stays.
  bool CloseData() { return data_.Close(); }

 private:
  FileDescriptor data_{-1};
  FileDescriptor hold_{-1};  // the same open file, kept until after the rename
};

// Removes `path` when it is a regular file that no living writer holds: the
// temporary file of a save that was killed. Anything else at the name (a
// directory, a link, a file in use) is left alone. True when the name is free
// afterwards.
bool RemoveDeadTemporaryFile(const std::string& path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
