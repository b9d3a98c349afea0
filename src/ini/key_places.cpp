#include "ini/key_places.h"

#include <algorithm>
#include <array>

#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

// The bytes a line's one pass stops at: its end (CR, LF), the "=" that
// splits it and a NUL, which ends its name or value.
constexpr std::array<bool, 256> kStopBytes = [] {
  std::array<bool, 256> stops{};
  for (char c : {'\r', '\n', '=', '\0'}) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

}  // namespace

KeySet::KeySet(std::span<const std::string_view> keys) : keys_(keys) {
  first_.fill(kEnd);
  next_.fill(kEnd);
  // Each list in key order, so that the first key of a name is found.
  for (size_t i = keys.size(); i-- > 0;) {
    size_t length = keys[i].size() < kLengths ? keys[i].size() : kLengths - 1;
    next_[i] = first_[length];
    first_[length] = static_cast<uint8_t>(i);
  }
}

bool ReadKeyPlaces(std::string_view body, size_t at, const KeySet& keys, Place* values,
                   std::vector<Place>* others) {
  for (size_t i = 0; i < keys.size(); ++i) values[i] = Place{};
  const char* const base = body.data();
  auto place_of = [base, at](std::string_view part) {
    return Place{static_cast<uint32_t>(at + static_cast<size_t>(part.data() - base)),
                 static_cast<uint32_t>(part.size())};
  };
  uint64_t seen = 0;  // bit i: key i's line was found
  bool has_content = false;
  size_t expected = 0;  // the key the next key line most likely names
  const size_t size = body.size();
  for (size_t start = 0; start < size;) {
    // One pass over the line finds its end (as NextLine splits lines: at
    // CR LF, LF or a lone CR), its first "=" and whether it holds a NUL.
    size_t end = start;
    size_t equals = std::string_view::npos;
    bool holds_nul = false;
    for (; end < size; ++end) {
      const char c = base[end];
      if (!kStopBytes[static_cast<unsigned char>(c)]) continue;
      if (c == '\n' || c == '\r') break;
      if (c == '\0') {
        holds_nul = true;
      } else if (equals == std::string_view::npos) {
        equals = end;
      }
    }
    size_t next = end + 1;
    if (end + 1 < size && base[end] == '\r' && base[end + 1] == '\n') next = end + 2;
    std::string_view line(base + start, end - start);
    const size_t equals_in_line = equals == std::string_view::npos ? equals : equals - start;
    start = next;
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;
    char first = trimmed.front();
    // Empty as a C string: a blank line, unless it holds "=" (IsBlankLine);
    // then it is content, and names no key.
    if (first == '\0' && equals_in_line == std::string_view::npos) continue;
    if (first != ';') has_content = true;
    int index = -1;
    std::string_view value;
    if (first == '[' || holds_nul) {
      // A line that may be a header, or whose NUL ends its name or value:
      // the rules' own reading.
      std::string_view key;
      bool has_equals = false;
      if (ReadKeyLine(trimmed, &key, &value, &has_equals)) index = keys.Find(key, expected);
      if (!has_equals) value = trimmed.substr(trimmed.size());
    } else if (first != ';') {
      // Split at the first "=" (never a blank, so inside `trimmed`), or the
      // whole line a key without a value, as ReadKeyLine splits it.
      size_t key_size = equals_in_line == std::string_view::npos
                            ? trimmed.size()
                            : equals_in_line - static_cast<size_t>(trimmed.data() - line.data());
      // `trimmed` starts and ends with no blank: only the key's end and the
      // value's start are left to trim.
      std::string_view key(trimmed.data(), key_size);
      while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
      index = keys.Find(key, expected);
      const char* value_begin = trimmed.data() + std::min(key_size + 1, trimmed.size());
      const char* value_end = trimmed.data() + trimmed.size();
      while (value_begin < value_end && IsBlank(*value_begin)) ++value_begin;
      value = std::string_view(value_begin, static_cast<size_t>(value_end - value_begin));
    }
    if (index < 0) {
      others->push_back(place_of(line));
      continue;
    }
    expected = static_cast<size_t>(index) + 1;
    uint64_t bit = uint64_t{1} << index;
    if ((seen & bit) == 0) {
      seen |= bit;
      values[index] = place_of(Unquote(value));
    }
  }
  return has_content;
}

}  // namespace fltsim::ini
