// Finding variation blocks in text: a repaint's readme, an aircraft.cfg
// fragment, or a whole aircraft.cfg.
//
// A block starts at a header named "fltsim." and anything ([fltsim.x],
// [fltsim.XX], [fltsim.?], [FLTSIM.12]) and holds the key=value lines that
// follow, with comments (";", "//" or "#" lines) and blank lines between
// them left out. It ends at the next header or at the first line that is
// neither key=value, a comment nor blank: the prose of a readme that goes
// on after it.
#ifndef FLTSIM_CLI_SNIPPET_BLOCKS_H
#define FLTSIM_CLI_SNIPPET_BLOCKS_H

#include <string>
#include <string_view>
#include <vector>

#include "core_api/basics.h"
#include "core_api/variations.h"

namespace fltsim::cli {

struct SnippetBlock {
  std::string source;  // the file it came from, as the user knows it
  size_t line = 0;     // of its header, 1-based
  CachedEntry entry;   // its 24 fields and every other key line
  // From a whole aircraft.cfg (a file of that name, or one holding a
  // [General] section) rather than a block to paste: its variations that
  // the target has already are the aircraft's own.
  bool whole_file = false;
  std::string where() const { return source + ":" + std::to_string(line); }
};

// Appends the blocks of `text` to *blocks. Fails, naming the source line, on
// a block with no keys, no title, or a line whose key the file could not
// store (none before the "=", or one that starts with "[").
Status FindBlocks(std::string_view text, const std::string& source,
                  std::vector<SnippetBlock>* blocks);

// Whether `text`, read from a file named `file_name`, is a whole
// aircraft.cfg (see SnippetBlock::whole_file).
bool IsWholeAircraftFile(std::string_view file_name, std::string_view text);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_SNIPPET_BLOCKS_H
