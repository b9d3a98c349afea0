// Where the keys of one section lie: the reading of a section as a record.
// One pass over the body's lines, by the rules of line_rules.h, gives the
// place of each of a fixed set of keys' values (a variation's 24 fields) and
// of every other line, as offsets into the text the body lies in. Places
// are 32-bit, so that a record of them stays small: the text must be
// shorter than 4 GiB.
#ifndef FLTSIM_INI_KEY_PLACES_H
#define FLTSIM_INI_KEY_PLACES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ini/line_rules.h"

namespace fltsim::ini {

// A run of bytes of a text: [offset, offset + size).
struct Place {
  uint32_t offset = kNowhere;
  uint32_t size = 0;

  static constexpr uint32_t kNowhere = UINT32_MAX;
  bool found() const { return offset != kNowhere; }
  std::string_view In(std::string_view text) const { return text.substr(offset, size); }
};

// A fixed set of key names, found by length first: a record's reading asks
// for the key of every line.
class KeySet {
 public:
  static constexpr size_t kMaxKeys = 64;
  explicit KeySet(std::span<const std::string_view> keys);
  size_t size() const { return keys_.size(); }
  // The index of the key `key` names (ASCII case ignored), or -1; `expected`
  // is tried first (a section is mostly in the keys' order). Inline: asked
  // for every line of every variation.
  int Find(std::string_view key, size_t expected) const {
    if (expected < keys_.size() && Is(key, expected)) return static_cast<int>(expected);
    size_t length = key.size() < kLengths ? key.size() : kLengths - 1;
    for (uint8_t i = first_[length]; i != kEnd; i = next_[i]) {
      if (Is(key, i)) return i;
    }
    return -1;
  }

 private:
  static constexpr size_t kLengths = 32;  // longer names share the last list
  static constexpr uint8_t kEnd = 0xFF;
  // Whether `key` names key `i`. (NamesEqual, not a compare of the bytes
  // first: under Wine a memcmp call costs more than this whole loop.)
  bool Is(std::string_view key, size_t i) const { return NamesEqual(key, keys_[i]); }
  std::span<const std::string_view> keys_;
  std::array<uint8_t, kLengths> first_{};  // per length: the first key, or kEnd
  std::array<uint8_t, kMaxKeys> next_{};   // the next key of the same list
};

// Reads `body`, which starts at offset `at` of its text. values[i] becomes
// the place of the value of the first line of key i, as GetValue reads it
// (trimmed, ended at a NUL, unquoted); not found() when no line names it.
// Each other line that is not blank is added to *others, as written,
// without its line ending (comments among them). False when the body holds
// no line that is neither blank nor a comment: no content.
bool ReadKeyPlaces(std::string_view body, size_t at, const KeySet& keys, Place* values,
                   std::vector<Place>* others);

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_KEY_PLACES_H
