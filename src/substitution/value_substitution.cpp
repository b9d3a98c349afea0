#include "substitution/value_substitution.h"

#include <optional>
#include <utility>

namespace fltsim {
namespace {

Status RefuseLineBreak(std::string_view replacement) {
  if (replacement.find_first_of("\r\n") == std::string_view::npos) return Status::Ok();
  return Status::Invalid("the replacement holds a line break");
}

void ReplaceAllOccurrences(std::string* value, std::string_view find,
                           std::string_view replacement) {
  if (find.empty()) return;
  // Built in one pass: replacing in place would move the rest of the value
  // at every match, which grows with the square of its length.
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

// `step` in an edit of its own, committed when it succeeds.
template <typename Step>
Status InOwnEdit(const char* path, std::string_view replacement, Step step) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  if (Status done = step(edit); !done.ok()) return done;
  return edit.Commit();
}

}  // namespace

Status ReplaceIniItem(profile::Edit& edit, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  return ReplaceValue(edit, section, key, find, replacement);
}

Status ReplaceIniItem(const char* path, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement) {
  return InOwnEdit(path, replacement, [&](profile::Edit& edit) {
    return ReplaceValue(edit, section, key, find, replacement);
  });
}

Status ReplaceIniItemInAllSections(profile::Edit& edit, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement) {
  if (Status refused = RefuseLineBreak(replacement); !refused.ok()) return refused;
  for (int number = 0;; ++number) {
    // Names of more than 127 characters are refused, never cut: a cut name
    // would repeat, and the walk would never end.
    std::string section = std::string(prefix) + "." + std::to_string(number);
    if (section.size() > 127)
      return Status::Invalid("section prefix too long for its family's names");
    if (!profile::SectionHasContent(edit, section)) break;
    Status replaced = ReplaceValue(edit, section, key, find, replacement);
    if (!replaced.ok() && replaced.code() != Status::Code::kNoSuchEntry) return replaced;
  }
  return Status::Ok();
}

Status ReplaceIniItemInAllSections(const char* path, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement) {
  return InOwnEdit(path, replacement, [&](profile::Edit& edit) {
    return ReplaceIniItemInAllSections(edit, prefix, key, find, replacement);
  });
}

}  // namespace fltsim
