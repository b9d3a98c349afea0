#include "entries/entry_record.h"

#include <array>
#include <cstdint>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "frame/profile.h"
#include "ini/line_rules.h"

namespace fltsim {

namespace {

// The keys bucketed by length and folded first byte: a line's key is
// compared only with the few keys that could match it. Asked for every line
// of every variation a call loads.
constexpr size_t kBucketSlots = 4;
constexpr uint8_t kNoField = 0xFF;

constexpr size_t BucketOf(size_t length, char first) {
  return (length & 31) * 64 + (static_cast<unsigned char>(first) & 63);
}

struct KeyBuckets {
  std::array<std::array<uint8_t, kBucketSlots>, 32 * 64> slots{};
  bool fits = true;
};

constexpr KeyBuckets BuildKeyBuckets() {
  KeyBuckets buckets;
  for (auto& bucket : buckets.slots) bucket.fill(kNoField);
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    std::string_view key = kEntryKeys[i];
    auto& bucket = buckets.slots[BucketOf(key.size(), ini::FoldAscii(key.front()))];
    size_t slot = 0;
    while (slot < kBucketSlots && bucket[slot] != kNoField) ++slot;
    if (slot == kBucketSlots) {
      buckets.fits = false;
    } else {
      bucket[slot] = static_cast<uint8_t>(i);
    }
  }
  return buckets;
}

constexpr KeyBuckets kKeyBuckets = BuildKeyBuckets();
static_assert(kKeyBuckets.fits);

constexpr bool IsLowerKeyByte(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
static_assert([] {
  for (std::string_view key : kEntryKeys) {
    for (char c : key) {
      if (!IsLowerKeyByte(c)) return false;
    }
  }
  return true;
}());

// NamesEqual for a field key, which holds only a-z and '_' (checked above):
// setting bit 5 folds A-Z to a-z, and no other byte becomes a letter that
// way, nor '_' (whose bit 5 is clear). One test a byte, not two folds.
bool MatchesFieldKey(std::string_view key, std::string_view field_key) {
  for (size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c != field_key[i] && static_cast<char>(c | 0x20) != field_key[i]) return false;
  }
  return true;
}

}  // namespace

int EntryFieldIndex(std::string_view key) {
  if (key.empty()) return -1;
  // Every key is lower case and under 32 bytes; a longer key's bucket holds
  // shorter keys, which the size check below rules out.
  const auto& bucket = kKeyBuckets.slots[BucketOf(key.size(), ini::FoldAscii(key.front()))];
  for (uint8_t index : bucket) {
    if (index == kNoField) break;
    std::string_view field_key = kEntryKeys[index];
    if (field_key.size() == key.size() && MatchesFieldKey(key, field_key)) return index;
  }
  return -1;
}

bool IsEntryFieldKey(std::string_view key) { return EntryFieldIndex(key) >= 0; }

std::string ReadProfileValue(std::string_view section, std::string_view key,
                             std::string_view default_value, const char* path) {
  std::optional<std::string> value = profile::ReadString(path, section, key);
  if (value && !value->empty()) return std::move(*value);
  return std::string(default_value);
}

Status LoadFltSimEntry(const char* path, std::string_view section, FltSimEntry* entry) {
  // One edit for the 24 reads: the file is parsed once.
  profile::Edit edit(path);
  for (size_t i = 0; i < kEntryFields.size(); ++i) {
    const EntryField& field = kEntryFields[i];
    entry->*field.member = ReadProfileValue(section, kEntryKeys[i], field.default_when_read, path);
  }
  return Status::Ok();
}

std::vector<std::string> LoadOtherSectionLines(const char* path, std::string_view section) {
  std::vector<std::string> others;
  for (std::string& line : profile::ReadSectionLines(path, section)) {
    if (ini::IsBlankLine(line) || IsLayoutCommentLine(line)) continue;
    std::string_view key;
    std::string_view value;
    if (ini::ParseKeyLine(line, &key, &value) && IsEntryFieldKey(key)) continue;
    others.push_back(std::move(line));
  }
  return others;
}


bool VariationReader::Read(std::string_view body, CachedEntry* cached) {
  // One pass over the section's lines gives what SectionHasContent,
  // LoadFltSimEntry and LoadOtherSectionLines would give in three, by the same
  // rules: the first line of each key holds its value, an empty value takes
  // the field's default. What is kept is packed straight from the body.
  CachedEntry::Values values{};
  uint32_t seen = 0;  // bit i: field i's line was found
  static_assert(kEntryFieldCount <= 32);
  bool has_content = false;
  size_t expected = 0;  // the field the next key line most likely holds
  others_.clear();
  while (!body.empty()) {
    std::string_view line = ini::NextLine(&body);
    std::string_view trimmed = ini::TrimBlanks(line);
    if (trimmed.empty()) continue;  // a blank line
    if (trimmed.front() != ';') has_content = true;
    // A section is mostly in record order (every written one is), so the
    // line is first taken as the field after the last one found, with "="
    // right after its key: the key then ends at the line's first "=", as
    // ParseKeyLine splits it, without a search for one.
    int index = -1;
    std::string_view value;
    if (expected < kEntryFieldCount) {
      std::string_view key = kEntryKeys[expected];
      if (trimmed.size() > key.size() && trimmed[key.size()] == '=' &&
          MatchesFieldKey(trimmed.substr(0, key.size()), key)) {
        index = static_cast<int>(expected);
        value = ini::TrimBlanks(trimmed.substr(key.size() + 1));
      }
    }
    if (std::string_view key; index < 0 && ini::ParseKeyLine(trimmed, &key, &value)) {
      index = EntryFieldIndex(key);
    }
    if (index >= 0) {
      expected = static_cast<size_t>(index) + 1;
      uint32_t bit = uint32_t{1} << index;
      if ((seen & bit) == 0) {
        seen |= bit;
        values[static_cast<size_t>(index)] = ini::Unquote(value);
      }
      continue;
    }
    if (IsLayoutCommentLine(trimmed)) continue;
    others_.push_back(line);
  }
  if (!has_content) return false;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    if (values[i].empty()) values[i] = kEntryDefaults[i];
  }
  *cached = CachedEntry(values, others_);
  return true;
}

}  // namespace fltsim
