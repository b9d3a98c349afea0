// How one line of an INI file is read: the matching rules of the platform's
// profile functions, which every reader of aircraft.cfg follows. Blanks
// (kBlankBytes) around a line are ignored; a header is "[" ... "]", named up
// to the last "]"; ";" starts a comment; any other line is a key, split at
// its first "=" (without one: a key without a value); names and values end
// at a NUL byte; names compare without regard to ASCII case. Lines end at
// CR LF, LF or a lone CR. docs/engine-rules.md lists the rules with examples.
#ifndef FLTSIM_INI_LINE_RULES_H
#define FLTSIM_INI_LINE_RULES_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fltsim::ini {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes the platform trims: tab, LF, VT, FF, CR (0x09-0x0D), the DOS
// end-of-file byte 0x1A (old files end in one) and space. A table, not a
// chain of compares: loading asks it of both ends of every line.
inline constexpr std::array<bool, 256> kBlankBytes = [] {
  std::array<bool, 256> blanks{};
  for (size_t c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x1Au, 0x20u}) blanks[c] = true;
  return blanks;
}();

inline bool IsBlank(char c) { return kBlankBytes[static_cast<unsigned char>(c)]; }

// A blank that does not end a line.
inline bool IsBlankInLine(char c) { return IsBlank(c) && c != '\r' && c != '\n'; }

// The text up to its first NUL byte (names and values are C strings).
inline std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Strips blanks at both ends. (Inline, as the helpers a load asks of every
// line are.)
inline std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// True for a line that reads as empty: only blanks, or a NUL as its first
// byte that is not a blank and no "=". (With an "=" it has an empty name and
// a value: content, though no key name finds it.)
bool IsBlankLine(std::string_view line);

// True for a line whose first non-blank character is ';'.
bool IsCommentLine(std::string_view line);

// When `line` is a section header, stores its name and returns true: the
// text between "[" and the last "]", trimmed, then ended at a NUL (not
// trimmed again: "[fltsim.1 \0]" is named "fltsim.1 ").
bool ParseHeader(std::string_view line, std::string_view* name);

// When `line` is a key line (neither blank, a comment nor a header), stores
// its name and its value, each trimmed and then ended at a NUL; the value is
// still quoted. A line without "=" (*has_equals false) is a key with an
// empty value, which hides a later key of the same name.
inline bool ReadKeyLine(std::string_view line, std::string_view* key, std::string_view* value,
                        bool* has_equals) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '\0') return false;
  std::string_view ignored;
  if (trimmed.front() == '[' && ParseHeader(trimmed, &ignored)) return false;
  size_t equals = trimmed.find('=');
  *has_equals = equals != std::string_view::npos;
  if (!*has_equals) {
    *key = UpToNul(trimmed);
    *value = {};
    return true;
  }
  *key = UpToNul(TrimBlanks(trimmed.substr(0, equals)));
  *value = UpToNul(TrimBlanks(trimmed.substr(equals + 1)));
  return true;
}

// ReadKeyLine for a "name = value" line only: false for a line without "=".
inline bool ParseKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  bool has_equals = false;
  return ReadKeyLine(line, key, value, &has_equals) && has_equals;
}

// Drops one pair of matching quotes ("..." or '...') around a value.
inline std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2) {
    char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first) {
      return value.substr(1, value.size() - 2);
    }
  }
  return value;
}

constexpr char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive equality; other bytes compare exactly.
inline bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The ASCII-lower-case form of a name, used as a lookup key.
std::string FoldName(std::string_view name);

// A hash that ignores ASCII case (equal under NamesEqual, equal hash): an
// index looks names up without folding them into a copy.
size_t FoldedNameHash(std::string_view name);

// The position of the first CR or LF in `text`, or npos.
size_t FindLineBreak(std::string_view text);

inline bool EndsWithLineBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// For a text that ends with a line break: whether its last line holds only
// blanks (a byte-order mark is none).
inline bool LastLineIsBlank(std::string_view text) {
  size_t pos = text.size() - (text.ends_with("\r\n") ? 2 : 1);
  while (pos > 0 && IsBlankInLine(text[pos - 1])) --pos;
  return pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
}

inline bool HasLineBreak(std::string_view text) {
  return FindLineBreak(text) != std::string_view::npos;
}

// Splits off the first line of *rest: returns it without its ending and
// advances *rest past the ending.
inline std::string_view NextLine(std::string_view* rest) {
  std::string_view text = *rest;
  size_t end = FindLineBreak(text);
  if (end == std::string_view::npos) {
    *rest = {};
    return text;
  }
  size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  *rest = text.substr(next);
  return text.substr(0, end);
}

// Calls `visit(offset)`, in order, for the start of each line of `text` at
// or after `from` (a line start) whose first byte that is not a blank is
// "[": the only lines that can be headers. In a real file such lines are one
// in thirty and a "[" elsewhere is rare, so the text is searched for "["
// alone, and from each one found the scan looks back over blanks for a
// line break.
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

#endif  // FLTSIM_INI_LINE_RULES_H
