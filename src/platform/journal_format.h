// What the saves of every platform share: the rollback journal of an
// in-place save and what recovery does with one, the names of side files,
// and the failures both report alike.
//
// A journal holds the identity of the file a save writes in place, its old
// bytes and the new ones. It is written whole and flushed before the first
// byte of the file changes, and removed once the new bytes are flushed (the
// commit), so a complete journal means a writer died part-way. Recovery
// writes the old bytes back only when the file is still what such a writer
// leaves; a file that anyone changed after the kill keeps its bytes. An
// incomplete journal means the writer died before touching the file. Only
// this code decides what is a journal: anything else is never applied or
// removed.
#ifndef FLTSIM_PLATFORM_JOURNAL_FORMAT_H
#define FLTSIM_PLATFORM_JOURNAL_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace fltsim::platform {

// What a file is, whatever name reaches it: device and inode (POSIX), or
// volume serial number and file index (Windows).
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

// The first line, "fltsim rollback journal 2 <volume> <index> <path length>
// <old length> <new length> <checksum>\n" (volume, index and checksum in
// hex), then the path; the old bytes and the new ones follow it. The
// checksum covers the path, the old bytes and the new bytes.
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

JournalContents InspectJournal(std::string_view journal);

// What recovery does with a complete journal of a file that holds `current`.
enum class Rollback {
  kWriteOldBytes,  // the file is as the interrupted save left it
  kNothingToDo,    // the file holds its old bytes already
  kChangedSince,   // something else wrote the file after the save died: keep it
};
Rollback JudgeRollback(const JournalRecord& record, std::string_view current);

// A journal that recovery leaves alone: RefusedFile for a writing call; a
// reading one only gets `*warning` and reads the file as it is.
Status LeftAlone(std::string why, bool for_writing, std::string* warning);

// What recovery asks of the system for one journal.
struct JournalSteps {
  std::string target;  // the file's name, for messages
  std::string journal;
  bool for_writing = true;
  std::string* warning = nullptr;
  std::function<FileIdentity()> target_identity;  // asked only of a complete journal
  std::function<Status(std::string* current)> read_target;
  std::function<Status(std::string_view old_bytes)> write_back;
  std::function<void()> remove_journal;
};

// Applies or clears the journal whose bytes are `bytes`, under the target's
// hold: removes one cut short, and one whose file is as its save left it
// (written back) or holds its old bytes; leaves anything else alone.
Status ApplyJournal(std::string_view bytes, const JournalSteps& steps);

// The name of a side file of `name` (no directory): "." + name + suffix, at
// most `max_length` characters. A name too long for that keeps its start,
// then "~" and a hash of the whole name, so that two files never share side
// files. Empty when no part of the name fits.
std::string SideFileName(std::string_view name, std::string_view suffix, size_t max_length);

// The suffix of a save's temporary file beside its target.
inline constexpr std::string_view kTemporarySuffix = ".fltsim-tmp";

// The failure of a save whose file another program changed after the edit
// read it: nothing is written, so that its change stays.
Status ChangedMeanwhile(const std::string& target);

Status NotRegularFile(const std::string& path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_JOURNAL_FORMAT_H
