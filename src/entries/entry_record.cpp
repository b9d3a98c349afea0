#include "entries/entry_record.h"

#include <cstdint>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "profile/profile.h"
#include "ini/line_rules.h"

namespace fltsim {

namespace {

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


bool VariationReader::Read(std::string_view body, CachedEntry* cached) {
  if (!Parse(body)) return false;
  *cached = CachedEntry(values_, others_);
  return true;
}

bool VariationReader::Parse(std::string_view body) {
  // One pass over the section's lines gives what SectionHasContent,
  // LoadFltSimEntry and LoadOtherSectionLines would give in three, by the
  // engine's rules (line_rules.h): the first line of each key holds its
  // value, an empty value takes the field's default.
  values_ = kEntryDefaults;
  uint32_t seen = 0;  // bit i: field i's line was found
  static_assert(kEntryFieldCount <= 32);
  bool has_content = false;
  others_.clear();
  while (!body.empty()) {
    std::string_view line = ini::NextLine(&body);
    if (ini::IsBlankLine(line)) continue;
    if (!ini::IsCommentLine(line)) has_content = true;
    std::string_view key;
    std::string_view value;
    bool has_equals = false;
    if (ini::ReadKeyLine(line, &key, &value, &has_equals)) {
      if (int index = EntryFieldIndex(key); index >= 0) {
        uint32_t bit = uint32_t{1} << index;
        if ((seen & bit) == 0) {
          seen |= bit;
          std::string_view unquoted = ini::Unquote(value);
          if (!unquoted.empty()) values_[static_cast<size_t>(index)] = unquoted;
        }
        continue;
      }
    }
    if (IsLayoutCommentLine(line)) continue;
    others_.push_back(line);
  }
  return has_content;
}

}  // namespace fltsim
