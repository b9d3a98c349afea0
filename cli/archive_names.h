// The names of a repaint archive's entries, checked before anything is
// unpacked: each must stay inside the folder it is unpacked in, and no two
// may be one name to the simulator, whose folders ignore letter case.
#ifndef FLTSIM_CLI_ARCHIVE_NAMES_H
#define FLTSIM_CLI_ARCHIVE_NAMES_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::cli {

// The parts of an entry's name, one name a part, or an empty vector with
// *reason set: for an absolute name, a drive letter or colon, a ".." part,
// no name at all, or more than kMaxEntryParts parts. Both slashes separate
// parts: archives made on Windows use either.
std::vector<std::string> SafeParts(std::string_view name, std::string* reason);

// The names of one archive, entry by entry. Not thread-safe.
class ArchiveNames {
 public:
  // Records an entry (`parts` from SafeParts); a reason, empty when none,
  // when it clashes with one recorded before: the same file twice, a file
  // and a folder of one name, or two names that differ only in letter case.
  std::string Add(const std::vector<std::string>& parts, bool folder);

 private:
  // One name of a path, as the first entry to use it spelled it. Children
  // are keyed by their folded name; depth is at most kMaxEntryParts.
  struct Node {
    std::string spelling;
    bool folder = true;
    std::map<std::string, Node> children;
  };
  Node root_;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_ARCHIVE_NAMES_H
