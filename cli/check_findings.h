// What `fltsim check` looks for: the faults in an aircraft.cfg that users of
// livery tools are bitten by.
#ifndef FLTSIM_CLI_CHECK_FINDINGS_H
#define FLTSIM_CLI_CHECK_FINDINGS_H

#include <string>
#include <vector>

#include "base/status.h"

namespace fltsim::cli {

struct Finding {
  std::string kind;     // duplicate-title, numbering-gap, unread-section, duplicate-key, missing-texture
  std::string section;  // as the file names it, or "fltsim.N" for a missing one
  size_t line = 0;      // 1-based; 0 when the finding has no line (a missing section)
  std::string message;
};

// Checks the file at `path`:
//  - duplicate-title: a title in several variation sections; the library
//    keeps only the lowest-numbered one.
//  - numbering-gap: fltsim.N missing or empty below the highest variation;
//    the simulator stops reading at the first one.
//  - unread-section: a section named like a variation that the library does
//    not read: a number that is not plain decimal ([fltsim.01], [fltsim.x]),
//    or a second section of the same name.
//  - duplicate-key: a key repeated in one section; readers use the first.
//  - missing-texture: texture=X with no folder texture.X beside the file
//    (letter case ignored, as on the simulator's file system).
// Findings come in file order; those without a line come last.
Status CheckFile(const char* path, std::vector<Finding>* findings);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CHECK_FINDINGS_H
