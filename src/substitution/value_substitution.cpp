#include "substitution/value_substitution.h"

#include <optional>
#include <utility>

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
  // The result is built in one pass: replacing in place would move the rest
  // of the value at every match, which grows with the square of its length.
  const std::string_view source = *value;
  size_t match = source.find(find);
  if (match == std::string_view::npos) return;
  std::string result;
  result.reserve(source.size());
  size_t copied = 0;  // source bytes before this offset are in the result
  do {
    result.append(source, copied, match - copied);
    result.append(replacement);
    copied = match + find.size();
    match = source.find(find, copied);
  } while (match != std::string_view::npos);
  result.append(source, copied);
  *value = std::move(result);
}

namespace {

// The substitution in one section, inside the caller's edit.
Status ReplaceValue(profile::Edit& edit, std::string_view section, std::string_view key,
                    std::string_view find, std::string_view replacement) {
  std::optional<std::string> value = profile::ReadString(edit, section, key);
  if (!value || value->empty()) {
    return Status::NoSuchEntry(std::string(section) + "/" + std::string(key) + " has no value");
  }
  ReplaceAllOccurrences(&*value, find, replacement);
  return profile::WriteString(edit, section, key, *value);
}

}  // namespace

Status ReplaceIniItem(profile::Edit& edit, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  return ReplaceValue(edit, section, key, find, replacement);
}

Status ReplaceIniItem(const char* path, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  if (Status replaced = ReplaceIniItem(edit, section, key, find, replacement); !replaced.ok()) {
    return replaced;
  }
  return edit.Commit();
}

Status ReplaceIniItemInAllSections(profile::Edit& edit, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  for (int number = 0;; ++number) {
    // A name cut to fit would repeat, and the walk would never end.
    std::optional<std::string> section = FormatSectionName("%s.%i", prefix, number);
    if (!section) return Status::Invalid("section prefix too long for its family's names");
    if (!profile::SectionHasContent(edit, *section)) break;
    // A section whose key is missing or empty is skipped, as in one call.
    Status replaced = ReplaceValue(edit, *section, key, find, replacement);
    if (!replaced.ok() && replaced.code() != Status::Code::kNoSuchEntry) return replaced;
  }
  return Status::Ok();
}

Status ReplaceIniItemInAllSections(const char* path, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  Status replaced = ReplaceIniItemInAllSections(edit, prefix, key, find, replacement);
  if (!replaced.ok()) return replaced;
  return edit.Commit();
}

}  // namespace fltsim
