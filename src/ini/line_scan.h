// Scanning text for the lines that may be headers. Lines split exactly as
// NextLine splits them: at CR LF, LF or a lone CR.
#ifndef FLTSIM_INI_LINE_SCAN_H
#define FLTSIM_INI_LINE_SCAN_H

#include <cstddef>
#include <string_view>

#include "ini/line_rules.h"

namespace fltsim::ini {

// Calls `visit(offset)`, in order, for the start of each line of `text` at
// or after `from` (which must be a line start) whose first byte that is not
// a blank is "[": the only lines that can be headers (line_rules.h). In a
// real file such lines are one in thirty, and a "[" anywhere else is rare:
// the text is searched for "[" alone (std::string_view::find), and
// from each one found the scan looks back over blanks for a line break.
template <typename Visit>
void VisitBracketLineStarts(std::string_view text, size_t from, Visit&& visit) {
  const char* first = text.data() + from;
  for (size_t found = text.find('[', from); found != std::string_view::npos;
       found = text.find('[', found + 1)) {
    const char* start = text.data() + found;
    while (start > first && IsBlankInLine(start[-1])) --start;
    // A later "[" of the same line finds no break before it: each line is
    // visited once.
    if (start == first || start[-1] == '\n' || start[-1] == '\r') {
      visit(static_cast<size_t>(start - text.data()));
    }
  }
}

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_SCAN_H
