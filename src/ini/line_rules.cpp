#include "ini/line_rules.h"

#include <cstdint>

namespace fltsim::ini {

bool IsBlankLine(std::string_view line) {
  std::string_view trimmed = TrimBlanks(line);
  return trimmed.empty() ||
         (trimmed.front() == '\0' && trimmed.find('=') == std::string_view::npos);
}

bool IsCommentLine(std::string_view line) {
  std::string_view trimmed = TrimBlanks(line);
  return !trimmed.empty() && trimmed.front() == ';';
}

bool ParseHeader(std::string_view line, std::string_view* name) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() != '[') return false;
  size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos) return false;
  *name = UpToNul(TrimBlanks(trimmed.substr(1, close - 1)));
  return true;
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

size_t FoldedNameHash(std::string_view name) {
  // FNV-1a over the folded bytes.
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldAscii(c));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

size_t FindLineBreak(std::string_view text) {
  // A plain loop: CR and LF are searched together (a search for each would
  // look past the nearest break to the end of a file that has none of the
  // other kind).
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return std::string_view::npos;
}

}  // namespace fltsim::ini
