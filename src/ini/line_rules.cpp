#include "ini/line_rules.h"

#include <array>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The position of the first byte of `text` that is one of `wanted`, or
// npos. Splitting lines and finding headers are the innermost loops of
// parsing and reading, so this looks at many bytes a step, without the C
// library (whose search for a byte is a plain loop on some Windows
// runtimes, and find_first_of with a set calls it once per byte).
template <size_t N>
size_t FindAnyOf(std::string_view text, const std::array<char, N>& wanted) {
  const char* bytes = text.data();
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the target has SSE2 (every x86-64): one
  // compare per wanted byte, one mask, the lowest set bit is the first.
  for (; i + sizeof(__m128i) <= text.size(); i += sizeof(__m128i)) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i found = _mm_setzero_si128();
    for (char c : wanted) found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  // Eight bytes at a time elsewhere, and for the rest: a word holds a
  // wanted byte exactly when its XOR with that byte repeated has a zero
  // byte, which (v - 0x01..01) & ~v & 0x80..80 detects. It can also mark
  // bytes after a true match, never before one, so the lowest mark in
  // memory order is the first.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    uint64_t marks = 0;
    for (char c : wanted) {
      uint64_t v = word ^ (kOnes * static_cast<unsigned char>(c));
      marks |= (v - kOnes) & ~v;
    }
    marks &= kHighBits;
    if (marks != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<size_t>(std::countr_zero(marks)) / 8;
      }
      break;  // the byte loop below finds it
    }
  }
  for (; i < text.size(); ++i) {
    for (char c : wanted) {
      if (bytes[i] == c) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindLineBreak(std::string_view text) { return FindAnyOf<2>(text, {'\n', '\r'}); }

size_t FindByte(std::string_view text, char byte) { return FindAnyOf<1>(text, {byte}); }

}  // namespace fltsim::ini
