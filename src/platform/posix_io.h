// What the POSIX file services share: a descriptor that closes itself,
// whole reads and writes, errors as Status, path pieces, and the files a
// save keeps besides the file it writes. Every system call goes through the
// fault seam, posix_calls.h.
//
// Beside the target a save writes only its temporary file,
// `.<name>.fltsim-tmp`, renamed over it; nothing else there is ever read or
// removed. The rest is in the user's state directory, ${XDG_STATE_HOME:-$HOME/.local/state}/fltsim,
// used only when it is this user's and closed to everybody else, so nobody else can plant a file
// there:
//   journal-<device>-<inode>  the journal of a file written in place, which
//                             every name of the file finds
//   temporary-<hash>          an empty record named after a temporary file's
//                             path, kept while that file exists: the proof
//                             that a leftover is fltsim's, which alone goes
#ifndef FLTSIM_PLATFORM_POSIX_IO_H
#define FLTSIM_PLATFORM_POSIX_IO_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/journal_format.h"

namespace fltsim::platform {

Status ErrnoStatus(const std::string& what, int error);

// Closes a descriptor on every path out of a scope; a failed close there is
// ignored (reading, or a write that failed already).
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(-1); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void Release() { fd_ = -1; }  // the caller closes it
  void Reset(int fd);
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close();

 private:
  int fd_;
};

// Writes all the bytes, in writes of at most 1 MiB, resuming after short
// writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// Writes `bytes` over the whole file, from its start, and flushes them;
// false with errno set.
bool Overwrite(int fd, std::string_view bytes);

// Reads from the descriptor's position to the end; false with errno set.
bool ReadToEnd(int fd, std::string* contents);

// Creates a side file that must not exist yet, for reading and writing,
// without following a symbolic link.
int CreateNew(const std::string& path, mode_t mode);

// Flushes a directory, so that an entry made, renamed or removed in it
// lasts; false with errno set.
bool SyncDirectory(const std::string& directory);

// The file a save must replace: a symbolic link's target, so that the link
// stays a link.
std::string ResolveTarget(const char* path);

std::string DirectoryOf(const std::string& path);

std::string TemporaryPathFor(const std::string& target);

FileIdentity IdentityOf(const struct stat& status);
// What a later save checks the file against (FileState).
FileState StateOf(const struct stat& status);

// The state directory, made (mode 0700, with missing parents) when it is
// not there; fails, naming it, when it cannot be made or is not private.
Status OpenStateDirectory(std::string* directory);
// The state directory when it exists and is private.
Status FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, FileIdentity file);
std::string TemporaryRecordPathIn(const std::string& state_directory, const std::string& temporary);

// A save's temporary file, created new and held (flock) with its record
// until the holder goes, so that no writer takes it for a dead one's.
class TemporaryFile {
 public:
  // Creates `path`, first removing a leftover that fltsim made there. On
  // failure fd() is negative; errno is EEXIST when a living writer holds
  // the name or something fltsim cannot prove its own stands there.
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
// of this user's, held by no living writer, with its record. True when the
// name is free afterwards; else errno is EEXIST or why the look failed.
bool RemoveDeadTemporaryFile(const std::string& path);

// Overwrites the file where it is, where a rename would change what it is,
// its bytes journaled first. Under the target's lock.
Status WriteInPlace(const std::string& target, std::string_view replacement,
                    const FileState* expected);

// ApplyJournal for `target`, whose hold found it to be `file`; a journal is
// trusted only as a private file of this user's.
Status RecoverFromJournal(const std::string& target, const FileIdentity& file, bool for_writing,
                          std::string* warning);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_IO_H
