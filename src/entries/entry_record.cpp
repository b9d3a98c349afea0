#include "entries/entry_record.h"

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "frame/profile.h"
#include "ini/line_rules.h"

namespace fltsim {

bool IsEntryFieldKey(std::string_view key) {
  // Asked for every line of every variation: compare only keys of the same
  // length and first letter before comparing whole names.
  if (key.empty()) return false;
  char first = ini::FoldAscii(key.front());
  for (std::string_view field_key : kEntryKeys) {
    if (field_key.size() == key.size() && field_key.front() == first &&
        ini::NamesEqual(key, field_key)) {
      return true;
    }
  }
  return false;
}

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

}  // namespace fltsim
