// The rollback journal of an in-place save, and the names of a save's side
// files, the same on every platform.
//
// A journal holds what an in-place save needs to undo itself: the identity
// of the file it writes, the bytes the file had before, and the bytes it is
// about to get. It is written whole and flushed before the first byte of the
// file changes, and removed once the new bytes are flushed, so finding a
// complete journal means a writer died part-way. Recovery writes the old
// bytes back only when the file still is what such a writer leaves: every
// byte an old one, a new one, or the zero of space reserved past the old
// end. A file that anyone changed after the kill is not that, and keeps its
// bytes. An incomplete journal means the writer died before touching the
// file. Only this code decides what is a journal: a file that does not start
// like one is never applied or removed.
#ifndef FLTSIM_PLATFORM_JOURNAL_FORMAT_H
#define FLTSIM_PLATFORM_JOURNAL_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fltsim::platform {

// What a file is, whatever name it is reached by: its device and inode
// number (POSIX), or its volume's serial number and file index (Windows).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct JournalRecord {
  FileIdentity file;
  std::string_view path;  // the name the save wrote it by, for messages only
  std::string_view old_bytes;
  std::string_view new_bytes;
};

// The journal's first line,
//   "fltsim rollback journal 2 <volume> <index> <path length> <old length>
//    <new length> <checksum>\n"
// (volume, index and checksum in hex), followed by the path. The old bytes
// and then the new ones follow it in the file. The checksum covers the
// path, the old bytes and the new bytes.
std::string JournalHeader(const JournalRecord& record);

enum class JournalState {
  kComplete,    // whole: the file may need its old bytes back
  kIncomplete,  // ours, but cut short: the file was never touched
  kForeign,     // not written by fltsim (or by an older format): leave it alone
};

struct JournalContents {
  JournalState state = JournalState::kForeign;
  JournalRecord record;  // set when kComplete, as views into the input
};

// What the bytes of a file at a journal's name are.
JournalContents InspectJournal(std::string_view journal);

// What recovery does with a complete journal of a file that holds `current`.
enum class Rollback {
  kWriteOldBytes,  // the file is as the interrupted save left it
  kNothingToDo,    // the file holds its old bytes already
  kChangedSince,   // something else wrote the file after the save died: keep it
};
Rollback JudgeRollback(const JournalRecord& record, std::string_view current);

// The name of a side file of `name` (a file name without its directory):
// "." + name + suffix, at most `max_length` characters. A name too long for
// that keeps its start, followed by "~" and a hash of the whole name, so
// that two such files never share their side files. Empty when even no part
// of the name fits.
std::string SideFileName(std::string_view name, std::string_view suffix, size_t max_length);

// The suffix of a save's temporary file beside its target.
inline constexpr std::string_view kTemporarySuffix = ".fltsim-tmp";

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_JOURNAL_FORMAT_H
