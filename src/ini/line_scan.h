// Scanning text for line structure faster than line by line: the lines
// that may be headers, and a line's end found with its first "=". Lines
// split exactly as NextLine splits them: at CR LF, LF or a lone CR.
#ifndef FLTSIM_INI_LINE_SCAN_H
#define FLTSIM_INI_LINE_SCAN_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ini/line_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fltsim::ini {

// Calls `visit(offset)`, in order, for the start of each line of `text` at
// or after `from` (which must be a line start) whose first byte that is not
// a blank is "[": the only lines that can be headers (line_rules.h). In a
// real file such lines are one in thirty, and a "[" anywhere else is rare:
// the text is searched for "[" alone (FindByte, many bytes at a time), and
// from each one found the scan looks back over blanks for a line break.
template <typename Visit>
void VisitBracketLineStarts(std::string_view text, size_t from, Visit&& visit) {
  const char* first = text.data() + from;
  const char* end = text.data() + text.size();
  for (const char* at = first; at < end; ++at) {
    size_t found = FindByte(std::string_view(at, static_cast<size_t>(end - at)), '[');
    if (found == std::string_view::npos) return;
    at += found;
    const char* start = at;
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
// one: one pass over the line finds all three, sixteen bytes at a time with
// SSE2.
inline std::string_view NextLineWithEquals(std::string_view* rest, size_t* equals,
                                           bool* holds_nul) {
  std::string_view text = *rest;
  const char* bytes = text.data();
  size_t i = 0;
  size_t first_equals = std::string_view::npos;
  size_t end = std::string_view::npos;
  bool nul = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i equals_sign = _mm_set1_epi8('=');
  for (; i + 16 <= text.size(); i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto breaks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    auto signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, equals_sign)));
    auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)));
    // Only a sign or a NUL before the line's break belongs to it.
    if (breaks != 0) {
      unsigned before_break = (breaks & (0u - breaks)) - 1;
      signs &= before_break;
      nuls &= before_break;
    }
    nul = nul || nuls != 0;
    if (first_equals == std::string_view::npos && signs != 0) {
      first_equals = i + static_cast<size_t>(std::countr_zero(signs));
    }
    if (breaks != 0) {
      end = i + static_cast<size_t>(std::countr_zero(breaks));
      break;
    }
  }
#endif
  if (end == std::string_view::npos) {
    for (; i < text.size(); ++i) {
      char c = bytes[i];
      if (c == '\r' || c == '\n') {
        end = i;
        break;
      }
      if (c == '=' && first_equals == std::string_view::npos) first_equals = i;
      if (c == '\0') nul = true;
    }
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
