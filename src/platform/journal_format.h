// The rollback journal of an in-place save, and the names of a save's side
// files, the same on every platform.
//
// A journal holds the bytes a file had before an in-place save began
// overwriting it: a header, then those bytes. It is written whole and
// flushed before the first byte of the file changes, and removed once the
// new bytes are flushed, so finding a complete journal means a writer died
// part-way and the file must get its old bytes back. An incomplete journal
// means the writer died before touching the file. Only this code decides
// what is a journal: a file that does not start like one is never applied
// or removed.
#ifndef FLTSIM_PLATFORM_JOURNAL_FORMAT_H
#define FLTSIM_PLATFORM_JOURNAL_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fltsim::platform {

// FNV-1a, 64 bits: the journal's checksum of the old bytes.
uint64_t Fnv1a64(std::string_view bytes);

// Whose journal it is, for a journal whose name does not say so by itself
// (POSIX keeps one in a per-user directory, named after the file's device
// and inode number, when the file's own directory cannot take it).
struct JournalOwner {
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string_view path;  // the file written in place
};

// What comes before the old bytes: one line,
//   "fltsim rollback journal 1 <length> <checksum as 16 hex digits>\n",
// or, with an owner,
//   "fltsim rollback journal 1 <length> <checksum> <device> <inode> <path length>\n"
// (device and inode in hex) followed by the owner's path. The checksum
// covers the path and the old bytes.
std::string JournalHeader(std::string_view old_bytes, const JournalOwner* owner = nullptr);

enum class JournalState {
  kComplete,    // header and old bytes whole: write them back
  kIncomplete,  // ours, but cut short: the file was never touched
  kForeign,     // not written by fltsim: leave it alone
};

struct JournalContents {
  JournalState state = JournalState::kForeign;
  // Set when kComplete, as views into the input.
  std::string_view old_bytes;
  bool has_owner = false;
  JournalOwner owner;
};

// What the bytes of a file at a journal's name are.
JournalContents InspectJournal(std::string_view journal);

// The name of a side file of `name` (a file name without its directory):
// "." + name + suffix, at most `max_length` characters. A name too long for
// that keeps its start, followed by "~" and a hash of the whole name, so
// that two such files never share their side files. Empty when even no part
// of the name fits.
std::string SideFileName(std::string_view name, std::string_view suffix, size_t max_length);

// The suffixes of the two side files.
inline constexpr std::string_view kTemporarySuffix = ".fltsim-tmp";
inline constexpr std::string_view kJournalSuffix = ".fltsim-journal";

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_JOURNAL_FORMAT_H
