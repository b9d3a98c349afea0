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

}  // namespace

int EntryFieldIndex(std::string_view key) {
  if (key.empty()) return -1;
  // Every key is lower case and under 32 bytes; a longer key's bucket holds
  // shorter keys, which the size check below rules out.
  const auto& bucket = kKeyBuckets.slots[BucketOf(key.size(), ini::FoldAscii(key.front()))];
  for (uint8_t index : bucket) {
    if (index == kNoField) break;
    std::string_view field_key = kEntryKeys[index];
    if (field_key.size() == key.size() && ini::NamesEqual(key, field_key)) return index;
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


bool LoadVariationSection(const char* path, std::string_view section, CachedEntry* cached) {
  // One pass over the section's lines gives what SectionHasContent,
  // LoadFltSimEntry and LoadOtherSectionLines would give in three, by the same
  // rules: the first line of each key holds its value, an empty value takes
  // the field's default. The lines are visited in place; what is kept is
  // copied once into one buffer per section, then packed.
  struct Span {
    size_t offset = 0;
    size_t size = 0;
  };
  struct Reading {
    std::string kept;
    bool has_content = false;
    std::array<bool, kEntryFieldCount> seen{};
    std::array<Span, kEntryFieldCount> values{};
    std::vector<Span> others;
    Span Keep(std::string_view text) {
      Span span{kept.size(), text.size()};
      kept.append(text);
      return span;
    }
  };
  // (Not kept from section to section in a thread_local: an object with a
  // destructor there pins the shared library, and a host's unload would no
  // longer drop the cache.)
  Reading reading;
  reading.kept.reserve(1024);
  profile::VisitSectionLines(path, section, [state = &reading](std::string_view line) {
    std::string_view trimmed = ini::TrimBlanks(line);
    if (trimmed.empty()) return;  // a blank line
    if (trimmed.front() != ';') state->has_content = true;
    std::string_view key;
    std::string_view value;
    if (ini::ParseKeyLine(trimmed, &key, &value)) {
      if (int index = EntryFieldIndex(key); index >= 0) {
        size_t i = static_cast<size_t>(index);
        if (!state->seen[i]) {
          state->seen[i] = true;
          state->values[i] = state->Keep(ini::Unquote(value));
        }
        return;
      }
    }
    if (IsLayoutCommentLine(trimmed)) return;
    state->others.push_back(state->Keep(line));
  });
  if (!reading.has_content) return false;
  std::string_view kept = reading.kept;
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    values[i] = kept.substr(reading.values[i].offset, reading.values[i].size);
    if (values[i].empty()) values[i] = kEntryFields[i].default_when_read;
  }
  std::vector<std::string_view> others;
  others.reserve(reading.others.size());
  for (const Span& span : reading.others) others.push_back(kept.substr(span.offset, span.size));
  *cached = CachedEntry(values, others);
  return true;
}

}  // namespace fltsim
