// The files a POSIX save keeps besides the file it writes.
//
// Beside the target it writes only its temporary file, `.<name>.fltsim-tmp`
// (SideFileName), renamed over the target; nothing else there is ever read
// or removed. Everything else lives in the user's state directory,
// ${XDG_STATE_HOME:-$HOME/.local/state}/fltsim (mode 0700), which only this
// user can write, so nobody else can plant a file there:
//   journal-<device>-<inode>  the journal of a file written in place, named
//                             after the file, so that every name of it finds it
//   temporary-<hash>          an empty record named after a temporary file's
//                             path, made before that file and kept while it
//                             exists: the proof that a leftover is fltsim's,
//                             which alone may be removed
// A state directory that is not this user's, closed to everybody else, is
// not used.
#ifndef FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
#define FLTSIM_PLATFORM_POSIX_SIDE_FILES_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/posix_io.h"

namespace fltsim::platform {

std::string TemporaryPathFor(const std::string& target);

FileIdentity IdentityOf(const struct stat& status);
// What a later save checks the file against (FileState).
FileState StateOf(const struct stat& status);

// The state directory, made (mode 0700, with missing parents) when it is
// not there; fails, naming it, when it cannot be made or is not private.
Status OpenStateDirectory(std::string* directory);
// The state directory when it exists and is private; else a failure
// (nothing fltsim left can be there, or it is not to be trusted).
Status FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, FileIdentity file);
std::string TemporaryRecordPathIn(const std::string& state_directory, const std::string& temporary);

// A save's temporary file, created new and held (flock) until the holder
// goes, so that no other writer takes it for a dead one's leftover while it
// is written or renamed. Its record lasts as long as the holder.
class TemporaryFile {
 public:
  // Creates `path`, first removing a leftover that fltsim made there. On
  // failure fd() is negative and errno says why: EEXIST when a living writer
  // holds the name or something fltsim cannot prove its own stands there.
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

// Removes `path` when it is a killed save's temporary file: a regular file
// of this user that no living writer holds, with its record. Anything else
// stays. True when the name is free afterwards; else errno is EEXIST when
// something stands there, or why the look failed.
bool RemoveDeadTemporaryFile(const std::string& path);

// The journal of an in-place save (journal_format.h): written and flushed
// with its directory entry before the target is touched (`*journal` its
// path; nothing is left on failure), removed as the commit (false, errno
// set, when it stays). REQUIRES: the caller holds the target's lock.
Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string_view replacement, std::string* journal);
bool RemoveJournal(const std::string& journal);

// Applies or clears the journal a killed writer left for `target` (whose
// identity its hold found to be `file`), as ApplyJournal; a journal is
// trusted only when it is a private file of this user's. A failure to write
// the old bytes back keeps the journal: the target must then not be read.
Status RecoverFromJournal(const std::string& target, const FileIdentity& file, bool for_writing,
                          std::string* warning);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_SIDE_FILES_H
