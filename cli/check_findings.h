// What `fltsim check` looks for: the faults in an aircraft.cfg (or sim.cfg)
// that users of livery tools are bitten by.
#ifndef FLTSIM_CLI_CHECK_FINDINGS_H
#define FLTSIM_CLI_CHECK_FINDINGS_H

#include <string>
#include <utility>
#include <vector>

#include "core_api/basics.h"

namespace fltsim::cli {

struct Finding {
  std::string kind;     // one of the kinds CheckFile lists
  std::string section;  // as the file names it, "fltsim.N" for a missing one, "" for none
  size_t line = 0;      // 1-based; 0 when the finding has no line
  std::string message;
  // What a script acts on, as JSON members: "title", "key", "folder", "fix".
  std::vector<std::pair<std::string, std::string>> details;
};

// Checks the file at `path`; folders are looked up beside it, ignoring ASCII
// case as the simulator's file system does:
//  - duplicate-title: a title in several variation sections; the library
//    keeps only the lowest-numbered one.
//  - numbering-gap: fltsim.N missing or empty below the highest variation;
//    the simulator stops reading at the first one (fix: fltsim renumber).
//  - unread-section: a section named like a variation that is not read as
//    one: a number that is not plain decimal ([fltsim.01], [fltsim.x]; fix,
//    when it holds a title: fltsim renumber, which adopts it), or a second
//    section of the same name.
//  - duplicate-key: a key repeated in one section; readers use the first.
//  - empty-title: a variation without a title; empty-sim: one without a sim
//    where other variations of the file have one (the newer style names
//    none, and is fine).
//  - missing-texture, missing-model, missing-panel, missing-sound: texture=X
//    with no folder texture.X, model=X with no model.X (model for an empty
//    value), panel=X or sound=X with no panel.X or sound.X. A value that
//    holds a path names it from the aircraft's folder, as the simulator
//    resolves it: trailing dots dropped from each component, ".." climbing.
//  - unused-texture: a texture.X folder that no variation names.
// Findings come in file order; those without a line come last.
Status CheckFile(const char* path, std::vector<Finding>* findings);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CHECK_FINDINGS_H
