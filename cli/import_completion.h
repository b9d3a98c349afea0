// Ending an import either way, from its journal and what is on disk: the
// same steps whether the import itself ends (it succeeded, or a step
// failed) or the next fltsim command ends one that a kill cut short. Each
// step looks where things are before it acts, so running it again after a
// kill part-way continues where it stopped.
//
// An import of FILE in folder A works in A, on one file system, so that
// every move is one rename:
//   A/.FILE.fltsim-import    its journal (import_journal.h)
//   A/.FILE.fltsim-staging/  its staging folder, only this user's:
//     new/NAME               the copy of a folder to install, until moved in
//     old/NAME               a folder of the user's that it replaces, moved aside
//     unpacked/N/            an archive, unpacked
//     backup                 with --backup, the file as it was, until named
// Nothing of the import is ever in the temporary directory.
#ifndef FLTSIM_CLI_IMPORT_COMPLETION_H
#define FLTSIM_CLI_IMPORT_COMPLETION_H

#include <filesystem>
#include <string>
#include <vector>

#include "core_api/basics.h"
#include "import_journal.h"
#include "path_text.h"

namespace fltsim::cli {

// Where an import of the file at `path` keeps its things.
struct ImportPlace {
  explicit ImportPlace(const std::string& path);
  std::string file;  // the path as given
  std::string file_name;
  std::filesystem::path aircraft;  // the folder the file is in
  std::filesystem::path journal;
  std::filesystem::path staging;
  std::filesystem::path InAircraft(const std::string& name) const {
    return aircraft / TextPath(name);
  }
  std::filesystem::path Staged(const std::string& name) const {
    return staging / "new" / TextPath(name);
  }
  std::filesystem::path Aside(const std::string& name) const {
    return staging / "old" / TextPath(name);
  }
  std::filesystem::path Unpacked() const { return staging / "unpacked"; }
  std::filesystem::path FileCopy() const { return staging / "backup"; }
};

// A folder the import replaced, kept with --backup under the name `as`.
struct KeptFolder {
  std::string folder;
  std::string as;
};

// Puts everything back as it was before the import: each folder it moved
// in goes back into the staging folder, each folder of the user's it moved
// aside goes back to its place; then the staging folder and the journal go.
// The file must hold its old bytes. Before it moves anything it checks that
// every folder of the plan is either where the plan puts it or where it
// was, by identity; otherwise it changes nothing and says which is not.
Status RollBack(const ImportPlace& place, const ImportJournal& journal);

// Finishes an import whose file was written: every folder it moved in must
// be in place. The folders it replaced are removed (those a removal set
// aside go to the user's trash when the plan says so, after a trash record
// in the journal: from aside, or from their place beside the file, where
// the Recycle Bin takes them from), or with --backup kept:
// the file's old bytes as FILE.bak (or FILE.bak.N) and each replaced folder
// as FILE.bak.NAME beside it (FILE.bak.N.NAME), so that the pair is clear.
// Then the staging folder and the journal go.
Status RollForward(const ImportPlace& place, const ImportJournal& journal,
                   std::vector<KeptFolder>* kept);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_IMPORT_COMPLETION_H
