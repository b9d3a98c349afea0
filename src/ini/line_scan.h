// Scanning text for line structure: the lines that may be headers, and a
// line's end found with its first "=". Lines split exactly as NextLine
// splits them: at CR LF, LF or a lone CR.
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

// NextLine that also gives the position of the line's first "=" in
// *equals (npos when it has none), and whether the line holds a NUL byte
// (which ends a name or value, line_rules.h) in *holds_nul. Reading a record
// splits every line of a section and then looks for the "=" of almost each
// one: one pass over the line finds all three.
inline std::string_view NextLineWithEquals(std::string_view* rest, size_t* equals,
                                           bool* holds_nul) {
  std::string_view text = *rest;
  const char* bytes = text.data();
  size_t i = 0;
  size_t first_equals = std::string_view::npos;
  size_t end = std::string_view::npos;
  bool nul = false;
  for (; i < text.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      end = i;
      break;
    }
    if (c == '=' && first_equals == std::string_view::npos) first_equals = i;
    if (c == '\0') nul = true;
  }
  *equals = first_equals;
  *holds_nul = nul;
  if (end == std::string_view::npos) {
    *rest = {};
    return text;
  }
  size_t next = end + 1;
  if (bytes[end] == '\r' && next < text.size() && bytes[next] == '\n') ++next;
  // (Views from pointers: both bounds are inside the text.)
  *rest = std::string_view(bytes + next, text.size() - next);
  return std::string_view(bytes, end);
}

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_SCAN_H
