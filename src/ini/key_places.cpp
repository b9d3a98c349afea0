#include "ini/key_places.h"

#include <algorithm>
#include <cstring>

#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

// The position of the first `c` in text[from, to), or `to`.
size_t Find(const char* text, size_t from, size_t to, char c) {
  const void* found = std::memchr(text + from, c, to - from);
  return found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : to;
}

// Where a record's reading stands.
struct Reading {
  uint64_t seen = 0;  // bit i: key i's line was found
  bool has_content = false;
  size_t expected = 0;  // the key the next key line most likely names
};

// Reads one line, which holds no line break and, unless `holds_nul`, no NUL.
inline void ReadLine(std::string_view line, bool holds_nul, const KeySet& keys, Place* values,
                     std::vector<Place>* others, Reading* reading, const auto& place_of) {
  std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty()) return;
  char first = trimmed.front();
  // Empty as a C string: a blank line, unless it holds "=" (IsBlankLine);
  // then it is content, and names no key.
  if (first == '\0' && line.find('=') == std::string_view::npos) return;
  if (first != ';') reading->has_content = true;
  int index = -1;
  std::string_view value;
  if (first == '[' || holds_nul) {
    // A line that may be a header, or whose NUL ends its name or value:
    // the rules' own reading.
    std::string_view key;
    bool has_equals = false;
    if (ReadKeyLine(trimmed, &key, &value, &has_equals)) index = keys.Find(key, reading->expected);
    if (!has_equals) value = trimmed.substr(trimmed.size());
  } else if (first != ';') {
    // The key of the line is the text before its first "=" (never a blank,
    // so inside `trimmed`), or the whole line when it has none, as
    // ReadKeyLine splits it; `trimmed` starts and ends with no blank, so only
    // the key's end and the value's start are left to trim.
    const char* const begin = trimmed.data();
    const size_t size = trimmed.size();
    size_t key_size = 0;
    size_t value_at = size;
    // Most lines name the key expected next: when the line starts with that
    // key's name followed by "=" (blanks between allowed) or by nothing, it
    // is that key, and no search for "=" is needed. (A key name of the set
    // holds no "=" and ends in no blank.)
    std::string_view name = keys.Name(reading->expected);
    const size_t name_size = name.size();
    // The byte after the name is looked at first: it tells most other keys
    // apart without a comparison.
    if (name_size != 0 && name_size <= size &&
        (name_size == size || begin[name_size] == '=' || IsBlank(begin[name_size])) &&
        KeyNames(std::string_view(begin, name_size), name)) {
      size_t at = name_size;
      while (at < size && IsBlank(begin[at])) ++at;
      if (at == size || begin[at] == '=') {
        index = static_cast<int>(reading->expected);
        key_size = name_size;
        value_at = std::min(at + 1, size);
      }
    }
    if (index < 0) {
      key_size = Find(begin, 0, size, '=');
      value_at = std::min(key_size + 1, size);
      while (key_size > 0 && IsBlank(begin[key_size - 1])) --key_size;
      index = keys.Find(std::string_view(begin, key_size), reading->expected);
    }
    if (index >= 0) {
      while (value_at < size && IsBlank(begin[value_at])) ++value_at;
      value = std::string_view(begin + value_at, size - value_at);
    }
  }
  if (index < 0) {
    others->push_back(place_of(line));
    return;
  }
  reading->expected = static_cast<size_t>(index) + 1;
  uint64_t bit = uint64_t{1} << index;
  if ((reading->seen & bit) == 0) {
    reading->seen |= bit;
    values[index] = place_of(Unquote(value));
  }
}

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
  const size_t size = body.size();
  // Most bodies hold no CR, or only those of CR LF endings, and no NUL; one
  // search of the whole body for each spares a search of every line in an
  // LF file, and every search for a NUL.
  const bool any_cr = Find(base, 0, size, '\r') != size;
  const bool any_nul = Find(base, 0, size, '\0') != size;
  Reading reading;
  for (size_t start = 0; start < size;) {
    // Lines split as NextLine splits them: at CR LF, LF or a lone CR.
    size_t end = Find(base, start, size, '\n');
    size_t next = end + 1;
    if (any_cr) {
      if (size_t cr = Find(base, start, end, '\r'); cr != end) {
        end = cr;
        next = cr + 1 < size && base[cr + 1] == '\n' ? cr + 2 : cr + 1;
      }
    }
    const bool holds_nul = any_nul && Find(base, start, end, '\0') != end;
    ReadLine(std::string_view(base + start, end - start), holds_nul, keys, values, others, &reading,
             place_of);
    start = next;
  }
  return reading.has_content;
}

}  // namespace fltsim::ini
