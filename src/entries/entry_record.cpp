#include "entries/entry_record.h"

#include <array>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "frame/profile.h"
#include "ini/line_rules.h"

namespace fltsim {

int EntryFieldIndex(std::string_view key) {
  // Asked for every line of every variation: compare only keys of the same
  // length and first letter before comparing whole names.
  if (key.empty()) return -1;
  char first = ini::FoldAscii(key.front());
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    std::string_view field_key = kEntryKeys[i];
    if (field_key.size() == key.size() && field_key.front() == first &&
        ini::NamesEqual(key, field_key)) {
      return static_cast<int>(i);
    }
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
  // the field's default.
  std::vector<std::string> lines = profile::ReadSectionLines(path, section);
  bool has_content = false;
  FltSimEntry entry;
  std::array<bool, kEntryFieldCount> seen{};
  std::vector<std::string_view> others;
  for (const std::string& line : lines) {
    if (ini::IsBlankLine(line)) continue;
    if (!ini::IsCommentLine(line)) has_content = true;
    std::string_view key;
    std::string_view value;
    if (ini::ParseKeyLine(line, &key, &value)) {
      if (int index = EntryFieldIndex(key); index >= 0) {
        size_t i = static_cast<size_t>(index);
        if (!seen[i]) {
          seen[i] = true;
          entry.*kEntryFields[i].member = std::string(ini::Unquote(value));
        }
        continue;
      }
    }
    if (IsLayoutCommentLine(line)) continue;
    others.push_back(line);
  }
  if (!has_content) return false;
  for (const EntryField& field : kEntryFields) {
    if ((entry.*field.member).empty()) entry.*field.member = field.default_when_read;
  }
  *cached = CachedEntry(entry);
  for (std::string_view line : others) cached->add_other_line(line);
  return true;
}

}  // namespace fltsim
