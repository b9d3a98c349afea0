// Putting texture and model folders beside an aircraft.cfg as one change
// with the file: all of them, or none.
//
// The folders are first copied into a staging folder inside the aircraft's
// folder (same file system, so each later move is one rename). Install moves
// any folder they replace aside into the staging folder and the new ones into
// place; Undo moves everything back. The staging folder goes with the object:
// after Keep it holds only the replaced folders, otherwise only the copies.
// A copy that fails part-way (a full disk, a folder that cannot be written)
// leaves only the staging folder, which is removed.
#ifndef FLTSIM_CLI_FOLDER_INSTALL_H
#define FLTSIM_CLI_FOLDER_INSTALL_H

#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"
#include "import_sources.h"

namespace fltsim::cli {

class FolderInstall {
 public:
  FolderInstall(std::filesystem::path aircraft_folder, bool replace);
  ~FolderInstall();
  FolderInstall(const FolderInstall&) = delete;
  FolderInstall& operator=(const FolderInstall&) = delete;

  // Refuses a folder whose name is taken beside the file (letter case
  // ignored, as on the simulator's file system) unless replacing. Changes
  // nothing.
  Status Check(const std::vector<FolderCopy>& folders);
  Status Stage(const std::vector<FolderCopy>& folders);
  Status Install();
  void Undo();
  void Keep() { kept_ = true; }

 private:
  struct Move {
    std::filesystem::path from;
    std::filesystem::path to;
  };
  std::filesystem::path Existing(const std::string& name) const;

  std::filesystem::path aircraft_folder_;
  bool replace_;
  std::filesystem::path staging_;
  std::vector<std::string> staged_names_;
  std::vector<Move> done_;  // in order, for Undo
  bool kept_ = false;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FOLDER_INSTALL_H
