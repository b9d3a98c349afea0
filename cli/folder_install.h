// Putting texture and model folders beside an aircraft.cfg as one
// transaction with the file: after any failure or kill, once the next
// fltsim command on the file has run, the file and its folders are either
// all as they were or all as the import makes them.
//
// The steps, in the staging folder and journal of import_completion.h:
//   Begin    the journal, then the staging folder (archives are unpacked
//            into it);
//   Stage    each folder copied (or, from an archive, moved) into new/;
//   Plan     with --backup the file's bytes copied into the staging folder,
//            then the plan written and flushed: from here the folders of
//            the user's move;
//   Install  each folder it replaces moved aside into old/, each new one
//            moved into place (renames that never replace);
//   the file written: THE COMMIT POINT. Before it, the import is undone:
//            the folders go back (RollBack); once it is written, the import
//            is finished (RollForward). When the new file has the same
//            bytes as the old one (a --replace with the same block), the
//            "committed" record the import writes next is the commit point;
//   Finish   the replaced folders removed or kept (--backup), the staging
//            folder and then the journal removed.
// The next fltsim command that opens the file finds the journal of a killed
// import and ends it the same way (import_recovery.h).
//
// The whole transaction runs while the caller's edit holds the file, so no
// other fltsim command ends it meanwhile.
#ifndef FLTSIM_CLI_FOLDER_INSTALL_H
#define FLTSIM_CLI_FOLDER_INSTALL_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core_api/basics.h"
#include "import_completion.h"
#include "import_sources.h"
#include "variations.h"

namespace fltsim::cli {

class FolderInstall {
 public:
  // `path` names the aircraft.cfg; its folders go beside it.
  explicit FolderInstall(const std::string& path);
  // Undoes whatever was begun and not finished (finishes it, once the file
  // was committed); what cannot be undone stays for the next command.
  ~FolderInstall();
  FolderInstall(const FolderInstall&) = delete;
  FolderInstall& operator=(const FolderInstall&) = delete;

  Status Begin();
  bool begun() const { return begun_; }
  // Where archives are unpacked, and the staging folder; empty before Begin.
  std::filesystem::path unpack_folder() const;
  std::filesystem::path staging_folder() const;

  // Refuses, changing nothing, a folder whose name is taken beside the file
  // (letter case ignored, as on the simulator's file system) without
  // `replace`, and always one that a variation of the file uses (its
  // texture= or model= names it) which this import does not replace (no
  // block has its title), naming that variation.
  Status Check(const std::vector<FolderCopy>& folders, const std::vector<Variation>& variations,
               const std::vector<std::string>& imported_titles, bool replace);
  Status Stage(const std::vector<FolderCopy>& folders);
  // `old_digest` and `new_digest`: the fingerprints of the file before and
  // after the change the edit holds, not yet written.
  Status Plan(uint64_t old_digest, uint64_t new_digest, bool backup);
  // The plan of a removal instead (nothing staged): the folders `names`
  // beside the file are set aside by Install and, once the file is
  // written, moved to the user's trash (`trash`, user_trash.h) or deleted
  // by Finish; with `backup` kept as FILE.bak.NAME instead.
  Status PlanRemoval(uint64_t old_digest, uint64_t new_digest, bool backup, bool trash,
                     const std::vector<std::string>& names);
  Status Install();
  // After the file was written. A failure (the file then unchanged) means
  // the import must be undone.
  Status Committed();
  Status Finish();
  // Undoes the import now (the file not written).
  Status Undo();

  // With --backup, the replaced folders and their names, after Finish.
  const std::vector<KeptFolder>& kept() const { return kept_; }
  // The names replaced beside the file, after Plan.
  std::vector<std::string> replaced() const;
  // The folder beside the file named `name`, letter case ignored; empty
  // when there is none.
  std::filesystem::path Existing(const std::string& name) const;

 private:
  Status WritePlan(ImportPlan plan);

  ImportPlace place_;
  ImportJournal journal_;  // what the journal on disk says
  std::vector<std::string> staged_;
  std::vector<KeptFolder> kept_;
  bool begun_ = false;
  bool ended_ = false;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FOLDER_INSTALL_H
