// The file services that differ between operating systems, one
// implementation compiled for each (posix*.cpp, windows*.cpp). The core asks
// the system about files only through these and file_facts.h; below them,
// every system call goes through a table that tests fill with faults
// (posix_calls.h, windows_calls.h).
#ifndef FLTSIM_PLATFORM_FILE_SYSTEM_H
#define FLTSIM_PLATFORM_FILE_SYSTEM_H

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace fltsim::platform {

// How long a call waits for a file that another fltsim call holds (its edit
// is under way) before it fails as busy: long enough to ride out other
// calls' edits, even of large files, short enough that a process which keeps
// the file for good does not hang the host.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// Ok when `path` names an existing regular file that this process can open
// for reading while no other process holds it (POSIX: an exclusive flock()
// probe; Windows: an open that shares nothing). Another fltsim call's edit
// is waited out up to kLockWait; a POSIX record lock, which fltsim never
// takes, fails at once. Nothing stays open. A failure says why: NotFound,
// Unsupported (not a regular file), AccessDenied, Busy (held), Invalid (a
// null, empty or too long path), or what else the system said.
Status CheckOpensExclusively(const char* path);

// Makes a read-only file writable for its owner, keeping every other
// permission or attribute bit and the file's times; true when it did.
// Errors are ignored: a file that stays read-only fails the later save.
bool ClearReadOnly(const char* path);

// Undoes ClearReadOnly, for a call that in the end wrote nothing.
void RestoreReadOnly(const char* path);

// Reads the whole file. NotFound when it does not exist; IoError when it
// exists but cannot be read (the caller must then never write it).
Status ReadWholeFile(const char* path, std::string* contents);

// What a file was when an edit read it: another program's write or rename
// over it since changes one of these.
struct FileState {
  bool known = false;  // false: nothing was recorded, nothing is checked
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;  // the status change time (POSIX ctime)
  bool operator==(const FileState&) const = default;
};

// Replaces the file's contents with `bytes` so that a reader sees the old
// or the new bytes, never a mix: a flushed temporary file beside the target,
// renamed over it. Symbolic links are followed; permission bits are kept.
// Where a rename would change what the file is (several hard links, an
// owner this process cannot give, a directory it cannot write) or the
// temporary file's path would be too long, the file is written in place,
// its old bytes journaled first (journal_format.h) and written back when a
// step fails (which a failing disk may prevent). On failure the original is
// untouched and no temporary file is left. With `expected`
// (FileLock::read_state), the file is checked just before it is replaced or
// overwritten: when a program that does not take fltsim's hold changed it
// meanwhile, nothing is written and the result is Busy.
Status ReplaceFileContents(const char* path, std::string_view bytes,
                           const FileState* expected = nullptr);

// Writes `bytes` as a new file at `path`, a copy of `original` (a backup)
// made while `original` is held. Never replaces anything: when any name
// stands at `path` (a file, a hard link, a symbolic link, even a dangling
// one), it fails with AlreadyExists and touches nothing there. The copy gets
// the original's permission bits and appears whole or not at all: flushed
// in the save's own temporary file of `original`, then given the name
// `path` without replacing (POSIX: link; Windows: a move that does not
// overwrite). A kill part-way leaves only that temporary file, which the
// next hold of `original` removes (FileLock::Recover).
Status CreateNewFile(const char* path, std::string_view bytes, const char* original);

// An exclusive hold on a configuration file for one edit, from before it is
// read until after it is written, so that two processes editing one file
// take turns instead of one losing the other's change. Other processes'
// CheckOpensExclusively fails while it is held. An edit takes three steps,
// in order: Acquire takes the hold (and, if asked, makes the open check on
// the way); Recover clears what a killed save of the file left behind; Read
// reads the held file through the open the hold has. An edit that does not
// read stops after Recover.
//
// POSIX: an flock() on a descriptor of the file. Windows: a named mutex of
// the file's index, held without keeping the file open past the read (a
// rename over an open file is refused); a killed holder leaves it
// abandoned, which the next one takes over. A save renames a new file over
// the path, so a writer that waited may hold a replaced file: Acquire checks
// that the path still names the file it holds, and starts again if not.
class FileLock {
 public:
  // kOpensExclusively: CheckOpensExclusively's check, made through the open
  // the hold takes the file by (under Wine every open is a round trip).
  enum class Check { kNone, kOpensExclusively };

  // What the edit does once held and recovered. kRead: it reads the file,
  // and on Windows Acquire keeps the open it checked the file by, for Read.
  // kNothing: no open is kept, so a save may follow at once. POSIX reads
  // through the hold's own descriptor either way.
  enum class Then { kNothing, kRead };

  // A journal that recovery may not apply (not provably this user's, or the
  // file changed since its save died) fails a writing edit, and only warns a
  // reading one, which reads the file as it is.
  enum class Use { kWrite, kRead };

  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the hold on the file at `path`, releasing any this lock had.
  // Waits up to kLockWait while another fltsim call holds it, then fails as
  // Busy; NotFound, Unsupported (not a regular file), or as
  // CheckOpensExclusively with kOpensExclusively. On failure nothing is held.
  Status Acquire(const char* path, Check check = Check::kNone, Then then = Then::kNothing);

  // Once held, before the file is read or written: removes a killed save's
  // temporary file when fltsim can prove it made it, and applies its
  // journal (journal_format.h). A failure, or a journal left alone (see
  // Use), fails the step and the file must be neither read nor written:
  // POSIX keeps the lock held() meanwhile, Windows holds nothing. Invalid
  // when nothing is held.
  Status Recover(Use use = Use::kWrite);

  // Once recovered: reads the held file as ReadWholeFile does, through the
  // open the hold checked it by where there is one, and records
  // read_state(). A failed read keeps the hold. Invalid when not held, not
  // recovered, or read already.
  Status Read(std::string* contents);

  void Release();
  bool held() const { return handle_ != kNone; }

  // What the held file was when Read read it (known only then).
  const FileState& read_state() const { return read_state_; }
  // Why a reading edit reads a file whose journal was left alone; empty
  // when none was.
  const std::string& warning() const { return warning_; }

  // ClearReadOnly for the held file, keeping read_state true to the file:
  // the edit's own change of the attribute is not another program's.
  bool MakeWritable(const char* path);

 private:
  // How far the steps have come for the file now held.
  enum class Step { kNone, kHeld, kRecovered, kRead };
  // The order of the steps, the same on every system: Invalid for a step
  // out of order. Recover once recovered has nothing left to do
  // (*done); Read comes once, after Recover, and is marked as taken.
  Status BeginRecover(bool* done) const {
    if (step_ == Step::kNone) return Status::Invalid("recovery of a file that is not held");
    *done = step_ != Step::kHeld;
    return Status::Ok();
  }
  Status BeginRead() {
    if (step_ != Step::kRecovered) {
      return Status::Invalid(path_ +
                             ": read of a file that is not held and recovered, or read twice");
    }
    step_ = Step::kRead;
    return Status::Ok();
  }
  static constexpr std::intptr_t kNone = -1;
  // The hold: a descriptor, or the platform's handle of its mutex.
  std::intptr_t handle_ = kNone;
  // Windows: the open Acquire checked the file by, for Recover and Read.
  std::intptr_t open_ = kNone;
  Step step_ = Step::kNone;
  Then then_ = Then::kNothing;
  // The held file as Acquire found it (volume and size: POSIX only).
  std::string path_;
  uint64_t volume_ = 0;
  uint64_t index_ = 0;
  uint64_t size_ = 0;
  FileState read_state_;
  std::string warning_;
};

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_FILE_SYSTEM_H
