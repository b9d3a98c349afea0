// The configuration files a command works on, found from the paths a user
// gives: a whole simulator's SimObjects folder, one aircraft, or one file.
#ifndef FLTSIM_CLI_CONFIG_TREE_H
#define FLTSIM_CLI_CONFIG_TREE_H

#include <string>
#include <vector>

#include "core_api/basics.h"

namespace fltsim::cli {

struct FoundFile {
  std::string path;
  // Not ok for a folder that could not be searched, or in which nothing was
  // found (path names the folder).
  Status unreadable;
};

// A path that is not a folder is taken as a file, whatever its name (a
// missing one too: reading it says why). A folder is searched through all
// its subfolders for files named aircraft.cfg or sim.cfg, ASCII case
// ignored as on Windows. Names are visited in byte order, so the result is
// the same on every run; a folder reached twice (through a symbolic link,
// possibly in a loop) is searched once. The search takes time linear in the
// folders at any depth (folder_handle.h); a file found deeper than the OS's
// path limit is listed, and reading it then says why it cannot be read.
std::vector<FoundFile> FindConfigFiles(const std::vector<std::string>& paths);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CONFIG_TREE_H
