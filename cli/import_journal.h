// The journal of one import: a small text file beside the aircraft.cfg,
// ".FILE.fltsim-import", that says what the import was doing, so that the
// next fltsim command on the file can finish it or undo it after a kill.
//
// It is written in records, each appended and flushed before the step it
// announces:
//
//   fltsim-import 1 FILE            when the import begins, before its
//                                   staging folder exists
//   plan N OLD NEW BACKUP [trash]   once everything is staged, before any
//   folder NAME VOL IDX [OLD VOL IDX]   folder of the user's moves: each
//   remove OLD VOL IDX              folder put in place (and the one it
//   ...                             replaces, by identity), or removed with
//   end CHECK                       its variation (fltsim remove); the
//                                   digests of the file before and after,
//                                   whether --backup was given, whether the
//                                   removed folders go to the trash; CHECK
//                                   digests the record, which is long
//                                   enough to be cut
//   committed                       once the file is written
//   backup NAME                     before the copy of the file is given
//                                   the backup name NAME (the last one wins)
//   trash NAME                      before a removed folder NAME goes
//                                   to the trash, which may take it from
//                                   its place beside the file (user_trash.h)
//   undone                          once every folder is back
//
// Names are percent-encoded (a texture's name may hold spaces). A last line
// without its line break was cut by a kill and never acted on, so it is
// left out; a plan without its end likewise. Anything else that does not
// read as above is not a journal fltsim wrote.
#ifndef FLTSIM_CLI_IMPORT_JOURNAL_H
#define FLTSIM_CLI_IMPORT_JOURNAL_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core_api/basics.h"
#include "private_files.h"

namespace fltsim::cli {

struct PlannedFolder {
  std::string name;      // texture.T or model.M, as installed beside the file;
                         // empty for a folder only removed
  FolderId id;           // of the staged copy, which the move keeps
  std::string replaced;  // the folder it replaces, by its own name; empty: none
  FolderId replaced_id;
};

struct ImportPlan {
  uint64_t old_digest = 0;  // the file's fingerprint before the import, and after
  uint64_t new_digest = 0;
  bool backup = false;
  bool trash = false;  // the removed folders go to the user's trash, not away
  std::vector<PlannedFolder> folders;
};

struct ImportJournal {
  bool planned = false;  // false: still staging, nothing of the user's was moved
  ImportPlan plan;
  std::string backup_name;            // the last backup record; empty when none
  std::vector<std::string> trashing;  // the names of the trash records
  bool committed = false;
  bool undone = false;
};

// Bounds a journal's size when it is read: a plan of every folder an
// aircraft can have is far smaller.
inline constexpr size_t kMaxJournalBytes = size_t{1} << 20;

std::string JournalHeader(std::string_view file_name);
std::string PlanRecord(const ImportPlan& plan);
std::string BackupRecord(std::string_view backup_name);
std::string TrashRecord(std::string_view folder_name);
inline constexpr std::string_view kCommittedRecord = "committed\n";
inline constexpr std::string_view kUndoneRecord = "undone\n";

// Reads a journal's text, for the file named `file_name` (ASCII case
// ignored, as the journal's own name is on Windows). Invalid, saying what,
// for text fltsim did not write.
Status ParseJournal(std::string_view text, std::string_view file_name, ImportJournal* journal);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_IMPORT_JOURNAL_H
