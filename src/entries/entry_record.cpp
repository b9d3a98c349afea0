#include "entries/entry_record.h"

#include <array>
#include <cstdint>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "ini/key_places.h"
#include "ini/line_rules.h"
#include "profile/profile.h"

namespace fltsim {

namespace {

// Built when the library is loaded (no guard of a local static on a first call).
const ini::KeySet kEntryKeySet(kEntryKeys);

// Whether `key` (as long as field `index`'s key) names that field.
bool MatchesFieldKey(std::string_view key, size_t index) {
  return ini::NamesEqual(key, kEntryKeys[index]);
}

}  // namespace

int EntryFieldIndex(std::string_view key) {
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    if (MatchesFieldKey(key, i)) return static_cast<int>(i);
  }
  return -1;
}

bool IsEntryFieldKey(std::string_view key) { return EntryFieldIndex(key) >= 0; }

std::string ReadProfileValue(const profile::Edit& edit, std::string_view section,
                             std::string_view key, std::string_view default_value) {
  std::optional<std::string> value = profile::ReadString(edit, section, key);
  if (value && !value->empty()) return std::move(*value);
  return std::string(default_value);
}

Status LoadFltSimEntry(const char* path, std::string_view section, FltSimEntry* entry) {
  // One edit for the 24 reads: the file is parsed once. A file that exists
  // but could not be read (in use, unreadable) has no fields to give: all
  // defaults would pass for an empty variation.
  profile::Edit edit(path, profile::Checks::kNone);
  if (!edit.status().ok()) return edit.status();
  return LoadFltSimEntry(edit, section, entry);
}

Status LoadFltSimEntry(const profile::Edit& edit, std::string_view section, FltSimEntry* entry) {
  for (size_t i = 0; i < kEntryFields.size(); ++i) {
    const EntryField& field = kEntryFields[i];
    entry->*field.member = ReadProfileValue(edit, section, kEntryKeys[i], field.default_when_read);
  }
  return Status::Ok();
}

std::vector<std::string> LoadOtherSectionLines(const profile::Edit& edit,
                                               std::string_view section) {
  std::vector<std::string> others;
  for (std::string& line : profile::ReadSectionLines(edit, section)) {
    if (ini::IsBlankLine(line) || IsLayoutCommentLine(line)) continue;
    std::string_view key;
    std::string_view value;
    bool has_equals = false;
    if (ini::ReadKeyLine(line, &key, &value, &has_equals) && IsEntryFieldKey(key)) continue;
    others.push_back(std::move(line));
  }
  return others;
}

std::optional<CachedEntry> ReadVariation(const std::shared_ptr<const std::string>& text,
                                         std::string_view body) {
  auto begin = reinterpret_cast<uintptr_t>(text ? text->data() : nullptr);
  auto at = reinterpret_cast<uintptr_t>(body.data());
  bool in_text = text && text->size() <= UINT32_MAX && at >= begin && at - begin <= text->size() &&
                 body.size() <= text->size() - (at - begin);
  if (!in_text) {
    // A section of 4 GiB or more cannot be held by 32-bit places (nor come
    // from a file this library reads whole).
    if (body.size() > UINT32_MAX) return std::nullopt;
    auto copy = std::make_shared<const std::string>(body);
    return ReadVariation(copy, *copy);
  }
  std::array<ini::Place, kEntryFieldCount> values;
  std::vector<ini::Place> others;
  others.reserve(16);  // one allocation for most sections' other lines
  if (!ini::ReadKeyPlaces(body, at - begin, kEntryKeySet, values.data(), &others)) {
    return std::nullopt;
  }
  // The layout's own comment lines are no part of the variation.
  std::erase_if(others, [&text](ini::Place line) {
    std::string_view trimmed = ini::TrimBlanks(line.In(*text));
    return !trimmed.empty() && trimmed.front() == '/' && IsLayoutCommentLine(trimmed);
  });
  return CachedEntry(text, values.data(), others);
}

bool ReadVariation(std::string_view body, CachedEntry* entry) {
  std::optional<CachedEntry> read = ReadVariation(nullptr, body);
  if (read) *entry = std::move(*read);
  return read.has_value();
}

}  // namespace fltsim
