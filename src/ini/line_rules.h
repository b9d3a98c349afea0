// How one line of an INI file is read.
//
// These are the matching rules of the platform's profile functions, which
// every reader of aircraft.cfg follows: blanks (space, tab) around a line are
// ignored; a header is "[" ... "]" with the name up to the last "]"; any other
// line splits at its first "=" into a name and a value; ";" starts a comment;
// names compare without regard to ASCII case.
#ifndef FLTSIM_INI_LINE_RULES_H
#define FLTSIM_INI_LINE_RULES_H

#include <string>
#include <string_view>

namespace fltsim::ini {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs at both ends. Inline: every line read is trimmed,
// most more than once.
inline std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// True for a line that is empty or holds only blanks.
bool IsBlankLine(std::string_view line);

// True for a line whose first non-blank character is ';'.
bool IsCommentLine(std::string_view line);

// A line that counts as content: neither blank nor a comment.
inline bool IsContentLine(std::string_view line) {
  return !IsBlankLine(line) && !IsCommentLine(line);
}

// When `line` is a section header, stores its trimmed name and returns true.
bool ParseHeader(std::string_view line, std::string_view* name);

// When `line` is a "name = value" line (not a header, not a comment, holding
// "="), stores the trimmed name and the trimmed, still quoted value. Inline:
// loading a file asks it of every line, and a key is a few bytes long.
inline bool ParseKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  std::string_view ignored;
  if (trimmed.front() == '[' && ParseHeader(trimmed, &ignored)) return false;
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  *key = TrimBlanks(trimmed.substr(0, equals));
  *value = TrimBlanks(trimmed.substr(equals + 1));
  return true;
}

// Drops one pair of matching quotes ("..." or '...') around a value.
// Inline: loading a file asks it of every value.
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

// ASCII case-insensitive equality; other bytes compare exactly. Inline: key
// lookups call it for every key of a section, and most calls end at the size.
inline bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The ASCII-lower-case form of a name, used as a lookup key.
std::string FoldName(std::string_view name);

// A hash of a name that ignores ASCII case: equal under NamesEqual, equal
// hash. Lets an index look names up without folding them into a copy.
size_t FoldedNameHash(std::string_view name);

// The position of the first CR or LF in `text`, or npos.
size_t FindLineBreak(std::string_view text);

inline bool HasLineBreak(std::string_view text) {
  return FindLineBreak(text) != std::string_view::npos;
}

// Splits off the first line of `text`: returns the line without its ending and
// advances *rest past the ending (CR LF, LF or CR). Inline: every pass over
// the file calls it once per line.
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

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_LINE_RULES_H
