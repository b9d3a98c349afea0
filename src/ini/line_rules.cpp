#include "ini/line_rules.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace fltsim::ini {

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
  if (trimmed.front() == '[' && ParseHeader(trimmed, &ignored)) return false;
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
  // Every pass over the file splits lines, so this is the innermost loop of
  // parsing and reading. (find_first_of with a set of two calls memchr on
  // the set once per byte.) Eight bytes at a time: a word holds a CR or LF
  // exactly when its XOR with that byte repeated has a zero byte, which
  // (v - 0x01..01) & ~v & 0x80..80 detects. It can also mark bytes after
  // a true match, never before one, so the lowest mark in memory order is
  // the first break.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const char* bytes = text.data();
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    uint64_t lf = word ^ (kOnes * '\n');
    uint64_t cr = word ^ (kOnes * '\r');
    uint64_t marks = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighBits;
    if (marks != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<size_t>(std::countr_zero(marks)) / 8;
      }
      break;  // the byte loop below finds it
    }
  }
  for (; i < text.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') return i;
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
