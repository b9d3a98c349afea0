#include "ini/line_rules.h"

#include <cstdint>

namespace fltsim::ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

bool IsCommentLine(std::string_view line) {
  std::string_view trimmed = TrimBlanks(line);
  return !trimmed.empty() && trimmed.front() == ';';
}

bool ParseHeader(std::string_view line, std::string_view* name) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() != '[') return false;
  size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos) return false;
  *name = TrimBlanks(trimmed.substr(1, close - 1));
  return true;
}

bool ParseKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  std::string_view ignored;
  if (ParseHeader(trimmed, &ignored)) return false;
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  *key = TrimBlanks(trimmed.substr(0, equals));
  *value = TrimBlanks(trimmed.substr(equals + 1));
  return true;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2) {
    char first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first) {
      return value.substr(1, value.size() - 2);
    }
  }
  return value;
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
  // A plain loop: find_first_of with a set of two calls memchr on the set
  // for every byte, which made line splitting the slowest part of parsing.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return std::string_view::npos;
}

std::string_view NextLine(std::string_view* rest) {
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
