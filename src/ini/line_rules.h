// How one line of an INI file is read.
//
// These are the matching rules of the platform's profile functions, which
// every reader of aircraft.cfg follows: blanks (kBlankBytes) around a line are
// ignored; a header is "[" ... "]" with the name up to the last "]"; ";"
// starts a comment; any other line is a key, split at its first "=" into a
// name and a value (a line without "=" is a key without a value); names and
// values end at a NUL byte; names compare without regard to ASCII case.
// docs/engine-rules.md lists them with examples.
#ifndef FLTSIM_INI_LINE_RULES_H
#define FLTSIM_INI_LINE_RULES_H

#include <array>
#include <string>
#include <string_view>

namespace fltsim::ini {

// The bytes the platform trims around lines, names and values: tab, LF, VT,
// FF, CR (0x09-0x0D), the DOS end-of-file byte 0x1A and space. Old files end
// in a 0x1A, and a VT or FF before "[" still starts a header. A table, not a
// chain of compares: loading asks it of both ends of every line.
inline constexpr std::array<bool, 256> kBlankBytes = [] {
  std::array<bool, 256> blanks{};
  for (size_t c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x1Au, 0x20u}) blanks[c] = true;
  return blanks;
}();

inline bool IsBlank(char c) { return kBlankBytes[static_cast<unsigned char>(c)]; }

// A blank that does not end a line: the blanks inside a text of many lines.
inline bool IsBlankInLine(char c) { return IsBlank(c) && c != '\r' && c != '\n'; }

// The text up to its first NUL byte: the platform holds names and values as
// C strings, so a NUL ends them.
inline std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Strips blanks at both ends. Inline: every line read is trimmed, most more
// than once.
inline std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// True for a line that reads as empty: only blanks, or a NUL byte as its
// first byte that is not a blank and no "=" (the line as a C string is
// empty, and it has no value). A line empty up to a NUL that holds "=" has
// an empty name and a value: it is content, though no key name finds it.
bool IsBlankLine(std::string_view line);

// True for a line whose first non-blank character is ';'.
bool IsCommentLine(std::string_view line);

// When `line` is a section header, stores its name and returns true: the
// text between "[" and the last "]", trimmed, then ended at a NUL byte (not
// trimmed again: "[fltsim.1 \0]" is named "fltsim.1 ", which no lookup
// finds, since a lookup trims the name it is asked for).
bool ParseHeader(std::string_view line, std::string_view* name);

// When `line` is a key line (neither blank, a comment nor a header), stores
// its name and its value as the platform reads them: split at the first "=",
// each trimmed and then ended at a NUL byte; the value is still quoted. A
// line without "=" is a key without a value: its name is the whole trimmed
// line and *value is empty, so that it hides a later key of the same name.
// *has_equals tells the two apart. A line empty up to a NUL names no key
// (IsBlankLine). Inline: loading a file asks it of lines the fast path of a
// variation read cannot take.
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

inline bool EndsWithLineBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// For a text that ends with a line break: whether its last line is blank,
// only blanks between its start and its end. (A byte-order mark is no
// blank, so a line holding one is not blank.)
inline bool LastLineIsBlank(std::string_view text) {
  size_t pos = text.size() - (text.ends_with("\r\n") ? 2 : 1);
  while (pos > 0 && IsBlankInLine(text[pos - 1])) --pos;
  return pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
}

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
