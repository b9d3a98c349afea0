#include "ini/key_places.h"

#include "ini/line_rules.h"
#include "ini/line_scan.h"

namespace fltsim::ini {
namespace {

// The index of the key `key` names, or -1. A section is mostly in the keys'
// order (every one this library writes is), so `expected` is tried first.
int KeyIndex(std::string_view key, std::span<const std::string_view> keys, size_t expected) {
  if (expected < keys.size() && NamesEqual(key, keys[expected])) return static_cast<int>(expected);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (NamesEqual(key, keys[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool ReadKeyPlaces(std::string_view body, size_t at, std::span<const std::string_view> keys,
                   Place* values, std::vector<Place>* others) {
  for (size_t i = 0; i < keys.size(); ++i) values[i] = Place{};
  const char* base = body.data();
  auto place_of = [base, at](std::string_view part) {
    return Place{static_cast<uint32_t>(at + static_cast<size_t>(part.data() - base)),
                 static_cast<uint32_t>(part.size())};
  };
  uint64_t seen = 0;  // bit i: key i's line was found
  bool has_content = false;
  size_t expected = 0;  // the key the next key line most likely names
  std::string_view rest = body;
  while (!rest.empty()) {
    // The line's end, its first "=" and whether it holds a NUL, in one pass.
    size_t equals = 0;
    bool holds_nul = false;
    std::string_view line = NextLineWithEquals(&rest, &equals, &holds_nul);
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty()) continue;
    char first = trimmed.front();
    // Empty as a C string: a blank line, unless it holds "=" (IsBlankLine);
    // then it is content, and names no key.
    if (first == '\0' && equals == std::string_view::npos) continue;
    if (first != ';') has_content = true;
    int index = -1;
    std::string_view value;
    if (first == '[' || holds_nul) {
      // A line that may be a header, or whose NUL ends its name or value:
      // the rules' own reading.
      std::string_view key;
      bool has_equals = false;
      if (ReadKeyLine(trimmed, &key, &value, &has_equals)) index = KeyIndex(key, keys, expected);
      if (!has_equals) value = trimmed.substr(trimmed.size());
    } else if (first != ';') {
      // Split at the first "=" (never a blank, so inside `trimmed`), or the
      // whole line a key without a value, as ReadKeyLine splits it.
      size_t begin = static_cast<size_t>(trimmed.data() - line.data());
      size_t key_size = equals != std::string_view::npos ? equals - begin : trimmed.size();
      index = KeyIndex(TrimBlanks(trimmed.substr(0, key_size)), keys, expected);
      if (index >= 0 && key_size < trimmed.size()) {
        value = TrimBlanks(trimmed.substr(key_size + 1));
      } else {
        value = trimmed.substr(trimmed.size());
      }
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
