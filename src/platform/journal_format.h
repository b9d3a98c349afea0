// The rollback journal of an in-place save, and the names of a save's side
// files, the same on every platform.
//
// A journal holds the bytes a file had before an in-place save began
// overwriting it: one header line, then those bytes. It is written whole and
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

// The line written in front of `old_bytes`:
// "fltsim rollback journal 1 <length> <checksum as 16 hex digits>\n".
std::string JournalHeader(std::string_view old_bytes);

enum class JournalState {
  kComplete,    // header and old bytes whole: write them back
  kIncomplete,  // ours, but cut short: the file was never touched
  kForeign,     // not written by fltsim: leave it alone
};

struct JournalContents {
  JournalState state = JournalState::kForeign;
  std::string_view old_bytes;  // set when kComplete; a view into the input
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
