#include "substitution/value_substitution.h"

#include <optional>

#include "profile/config_file.h"
#include "profile/profile.h"

namespace fltsim {
namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

Status RefuseLineBreak(std::string_view replacement) {
  if (HasLineBreak(replacement)) {
    return Status::Invalid("the replacement holds a line break");
  }
  return Status::Ok();
}

}  // namespace

void ReplaceAllOccurrences(std::string* value, std::string_view find,
                           std::string_view replacement) {
  if (find.empty()) return;
  size_t position = 0;
  while ((position = value->find(find, position)) != std::string::npos) {
    value->replace(position, find.size(), replacement);
    position += replacement.size();
  }
}

namespace {

// The substitution in one section, inside the caller's edit.
Status ReplaceValue(profile::Edit& edit, std::string_view section, std::string_view key,
                    std::string_view find, std::string_view replacement) {
  std::optional<std::string> value = profile::ReadString(edit, section, key);
  if (!value || value->empty()) {
    return Status::NotFound(std::string(section) + "/" + std::string(key) + " has no value");
  }
  ReplaceAllOccurrences(&*value, find, replacement);
  return profile::WriteString(edit, section, key, *value);
}

}  // namespace

Status ReplaceIniItem(const char* path, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  if (Status replaced = ReplaceValue(edit, section, key, find, replacement); !replaced.ok()) {
    return replaced;
  }
  return edit.Commit();
}

Status ReplaceIniItemInAllSections(const char* path, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  for (int number = 0;; ++number) {
    // A name cut to fit would repeat, and the walk would never end.
    std::optional<std::string> section = FormatSectionName("%s.%i", prefix, number);
    if (!section) return Status::Unsupported("section prefix too long for its family's names");
    if (!profile::SectionHasContent(edit, *section)) break;
    // A section whose key is missing or empty is skipped, as in one call.
    Status replaced = ReplaceValue(edit, *section, key, find, replacement);
    if (!replaced.ok() && replaced.code() != Status::Code::kNotFound) return replaced;
  }
  return edit.Commit();
}

}  // namespace fltsim
