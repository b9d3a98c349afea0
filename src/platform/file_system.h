// The file services that differ between operating systems.
//
// Exactly one implementation is compiled: posix.cpp or windows.cpp. The core
// never calls the operating system for files except through these functions,
// which also makes them the seam where tests inject faults.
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
// probe, released at once; Windows: an open that shares nothing). While
// another process holds an flock() on it, as another call's edit does, waits
// up to kLockWait for it to be released; a POSIX record lock, which fltsim
// never takes, fails at once. Nothing stays open afterwards. A failure says
// why: NotFound, Unsupported (not a regular file), AccessDenied, Busy (held),
// Invalid (a null, empty or too long path), or what else the system said.
Status CheckOpensExclusively(const char* path);

// Makes the file writable for its owner if it is read-only, keeping every
// other permission or attribute bit and the file's times; true when it was
// read-only and now is not. Errors are ignored: a file that stays read-only
// makes the later save fail, which reports it.
bool ClearReadOnly(const char* path);

// Undoes ClearReadOnly, for a call that in the end wrote nothing.
void RestoreReadOnly(const char* path);

// Reads the whole file. NotFound when it does not exist; IoError when it
// exists but cannot be read (the caller must then never write it).
Status ReadWholeFile(const char* path, std::string* contents);

// What a file was when an edit read it. Whatever changes the file since,
// a write of another program or a rename over it, changes one of these.
struct FileState {
  bool known = false;  // false: nothing was recorded, nothing is checked
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;  // the status change time (POSIX ctime)
  bool operator==(const FileState&) const = default;
};

// Replaces the file's contents with `bytes` so that a reader sees either
// the old or the new bytes, never a mix: a flushed temporary file beside the
// target, renamed over it. Symbolic links are followed; permission bits are
// kept. Where a rename would change what the file is (several hard links, an
// owner this process cannot give, a directory it cannot write), or the
// temporary file's path would be too long, the contents are written in place
// instead. On failure the original is untouched and no temporary file is
// left; in place, the old bytes are written back when a step fails after
// overwriting began (which a failing disk may prevent).
// With `expected` (what the file was when it was read, FileLock::read_state),
// the file is checked against it just before it is replaced or overwritten:
// when another program, which does not take fltsim's hold, changed it
// meanwhile, nothing is written and the result is Busy, so that nothing the
// other program wrote is lost.
Status ReplaceFileContents(const char* path, std::string_view bytes,
                           const FileState* expected = nullptr);

// Writes `bytes` as a new file at `path`, a copy of `original` kept beside
// it (a backup), made while `original` is held (FileLock). Never replaces
// anything: when any name stands at `path` (a file, a hard link of another
// file, a symbolic link, even one that points nowhere), it fails with
// AlreadyExists and touches nothing there; no link is followed. The copy
// gets the original's permission bits, and appears whole or not at all: its
// bytes are flushed in the save's own temporary file of `original` first,
// then given the name `path` without replacing (POSIX: link; Windows: a
// move that does not overwrite). A kill part-way leaves only that temporary
// file, which the next hold of `original` removes (FileLock::Recover), as a
// killed save's.
Status CreateNewFile(const char* path, std::string_view bytes, const char* original);

// An exclusive hold on a configuration file for the length of one edit, from
// before it is read until after it is written, so that two processes editing
// the same file take turns instead of each writing back what it read and one
// losing the other's change. Other processes' open check
// (CheckOpensExclusively) fails while it is held.
//
// An edit takes it in three steps, each a call of its own, in this order:
//   Acquire  takes the hold (and, if asked, makes the open check on the way);
//   Recover  clears what a killed save of the file left behind;
//   Read     reads the held file, through the open the hold already has.
// An edit that does not read the file stops after Recover. Each step that
// fails says why; what is still held then is said at each step.
//
// Windows: a named mutex of the file's index on its volume, held without
// keeping the file open past the read, since a rename over a file that is
// open is refused. A writer killed while holding it leaves it abandoned,
// which the next one takes over.
//
// POSIX: an flock() on a descriptor of the file. A save replaces the file by
// a rename, so a writer that waited for the lock may hold the old, replaced
// file: Acquire checks that the path still names the file it locked and
// starts again if not.
class FileLock {
 public:
  // What Acquire checks of the file before it takes the hold.
  enum class Check {
    kNone,
    // CheckOpensExclusively's check, made through the open that the hold
    // then takes the file by: one open fewer than the check and the hold
    // apart (under Wine, every open is a round trip to its server).
    kOpensExclusively,
  };

  // What the edit does once the hold is taken and recovered. kRead: it
  // reads the file (Read), and on Windows Acquire keeps the open by which it
  // made sure that the hold is on the file `path` names, for Read to read
  // through: one open fewer than a read of its own. kNothing: Acquire keeps
  // no open of the file, so a save may follow at once. POSIX reads through
  // the hold's own descriptor either way.
  enum class Then { kNothing, kRead };

  // What the edit will do with the file. A journal that recovery may not
  // apply (not provably this user's, or the file changed since the save it
  // belongs to died) fails a writing edit, and only warns a reading one,
  // which then reads the file as it is.
  enum class Use { kWrite, kRead };

  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Step 1: takes the hold on the file at `path`, releasing any this lock
  // had. Waits up to kLockWait while another fltsim call holds the file,
  // then gives up with Busy. NotFound when the file does not exist,
  // Unsupported when it is not a regular file. With
  // Check::kOpensExclusively, a file that fails CheckOpensExclusively fails
  // as it does. On any failure nothing is held.
  Status Acquire(const char* path, Check check = Check::kNone, Then then = Then::kNothing);

  // Step 2, once held, before anything reads or writes the file: clears
  // what a killed save of it left behind (no other save can be under way):
  // its temporary file is removed when fltsim can prove it made it, and its
  // journal, if it has one, writes the old bytes back when the file is as
  // that save left it. When that fails, or a journal is left alone (see
  // Use; a reading edit gets warning() instead), the result is the failure
  // and the file must be neither read nor written: POSIX keeps the lock
  // held() meanwhile, Windows holds nothing. Invalid when nothing is held.
  Status Recover(Use use = Use::kWrite);

  // Step 3, once recovered: reads the held file's bytes into `contents`, as
  // ReadWholeFile gives them, through the descriptor or handle by which the
  // hold made sure that it is on the file `path` names (Windows: with
  // Then::kRead, and while recovery did not have to write the file; else an
  // open of its own), and records read_state(). A read that fails is the
  // result, the hold kept. Invalid when not held, not recovered, or read
  // already.
  Status Read(std::string* contents);

  void Release();
  bool held() const { return handle_ != kNone; }

  // What the held file was when Read read it (known only then).
  const FileState& read_state() const { return read_state_; }
  // Why a reading edit reads a file whose journal was left alone; empty
  // when none was.
  const std::string& warning() const { return warning_; }

  // ClearReadOnly for the held file at `path`, keeping read_state true to
  // the file: the edit's own change of the attribute is not another
  // program's.
  bool MakeWritable(const char* path);

 private:
  // How far the steps have come for the file now held.
  enum class Step { kNone, kHeld, kRecovered, kRead };
  static constexpr std::intptr_t kNone = -1;
  // The hold: a descriptor, or the platform's handle of its mutex.
  std::intptr_t handle_ = kNone;
  // Windows: the open by which Acquire made sure of the file, kept for
  // Recover (and for Read, with Then::kRead); closed by the step it is last
  // of.
  std::intptr_t open_ = kNone;
  Step step_ = Step::kNone;
  Then then_ = Then::kNothing;
  // What Recover and Read need of the held file, as Acquire found it (the
  // volume and size on POSIX only, which Windows asks for when needed).
  std::string path_;
  uint64_t volume_ = 0;
  uint64_t index_ = 0;
  uint64_t size_ = 0;
  FileState read_state_;
  std::string warning_;
};

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_FILE_SYSTEM_H
