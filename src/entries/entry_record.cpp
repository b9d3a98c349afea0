#include "entries/entry_record.h"

#include <array>
#include <cstdint>

#include "entries/entry_fields.h"
#include "ini/key_places.h"
#include "ini/line_rules.h"
#include "profile/profile.h"

namespace fltsim {

// Built when the library is loaded (no guard of a local static on a first call).
const ini::KeySet kEntryKeySet(kEntryKeys);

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
    std::optional<std::string> value = profile::ReadString(edit, section, kEntryKeys[i]);
    bool given = value && !value->empty();
    entry->*kEntryFields[i].member =
        given ? std::move(*value) : std::string(kEntryDefaults[i]);
  }
  return Status::Ok();
}

std::optional<CachedEntry> ReadVariation(std::string_view body,
                                         const std::shared_ptr<const std::string>& text) {
  auto begin = reinterpret_cast<uintptr_t>(text ? text->data() : nullptr);
  auto at = reinterpret_cast<uintptr_t>(body.data());
  bool in_text = text && text->size() <= UINT32_MAX && at >= begin && at - begin <= text->size() &&
                 body.size() <= text->size() - (at - begin);
  if (!in_text) {
    // A section of 4 GiB or more cannot be held by 32-bit places (nor come
    // from a file this library reads whole).
    if (body.size() > UINT32_MAX) return std::nullopt;
    auto copy = std::make_shared<const std::string>(body);
    return ReadVariation(*copy, copy);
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

}  // namespace fltsim
