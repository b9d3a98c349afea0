#include "entries/entry_record.h"

#include <bit>
#include <cstdint>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"
#include "profile/profile.h"
#include "ini/line_rules.h"
#include "ini/line_scan.h"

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

bool VariationReader::Parse(std::string_view body) { return ReadLines<true>(body); }

bool VariationReader::ParseTitle(std::string_view body) { return ReadLines<false>(body); }

namespace {

constexpr size_t kVariationField = EntryFieldIndex(&FltSimEntry::ui_variation);

// The field `key` names when only the title and the default marker are
// read: 0, kVariationField or -1.
int TitleOrMarkerIndex(std::string_view key) {
  if (MatchesFieldKey(key, 0)) return 0;
  if (MatchesFieldKey(key, kVariationField)) {
    return static_cast<int>(kVariationField);
  }
  return -1;
}

}  // namespace

template <bool kEveryField>
bool VariationReader::ReadLines(std::string_view body) {
  // One pass over the section's lines gives what SectionHasContent,
  // LoadFltSimEntry and LoadOtherSectionLines would give in three, by the same
  // rules: the first line of each key holds its value, an empty value takes
  // the field's default.
  // values_ keeps what earlier sections left: only a field whose bit is
  // set in `seen` holds this section's value (clearing 24 views per
  // section costs more than the test).
  CachedEntry::Values& values = values_;
  uint32_t seen = 0;  // bit i: field i's line was found
  static_assert(kEntryFieldCount <= 32);
  bool has_content = false;
  size_t expected = 0;  // the field the next key line most likely holds
  others_.clear();
  while (!body.empty()) {
    if constexpr (!kEveryField) {
      // Only a line whose first byte that is not a blank is t, u (in either
      // case: the keys' first bytes) or "[" can name the title or the
      // marker. Any other line is only looked at for content and skipped to
      // its end, which most lines of a section are.
      size_t first = 0;
      while (first < body.size() && ini::IsBlankInLine(body[first])) ++first;
      char c = first < body.size() ? body[first] : '\n';
      if ((c | 0x20) != 't' && (c | 0x20) != 'u' && c != '[') {
        if (c != ';' && c != '\0' && c != '\r' && c != '\n') has_content = true;
        std::string_view line = ini::NextLine(&body);
        // Empty up to a NUL, the line is content when it holds "="
        // (ini::IsBlankLine).
        if (c == '\0' && line.find('=') != std::string_view::npos) has_content = true;
        continue;
      }
    }
    size_t equals = 0;  // the line's first "=", found in the same pass as its end
    bool holds_nul = false;
    std::string_view line = ini::NextLineWithEquals(&body, &equals, &holds_nul);
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && ini::IsBlank(line[begin])) ++begin;
    if (begin == end) continue;  // a blank line
    while (ini::IsBlank(line[end - 1])) --end;
    // (Views are made from pointers below: every bound is known to hold,
    // and substr would check each again on every line of the file.)
    const char* trimmed_begin = line.data() + begin;
    const char* trimmed_end = line.data() + end;
    std::string_view trimmed(trimmed_begin, end - begin);
    char first = *trimmed_begin;
    // Empty as a C string: a blank line, unless it holds "=" (ini::IsBlankLine);
    // then it is content, and ReadKeyLine below finds no key in it.
    if (first == '\0' && equals == std::string_view::npos) continue;
    if (first != ';') has_content = true;
    // A key line as ReadKeyLine reads it: neither a comment nor a header,
    // split at its first "=" (never a blank, so inside `trimmed`), or the
    // whole line a key without a value. A section is mostly in record order
    // (every written one is), so the key is first compared with the field
    // after the last one found. A line that may be a header, or holds a NUL
    // that ends its name or value, is left to ReadKeyLine itself.
    int index = -1;
    std::string_view value;
    if (first == '[' || holds_nul) {
      std::string_view key;
      if (bool has_equals = false; ini::ReadKeyLine(trimmed, &key, &value, &has_equals)) {
        index = kEveryField ? EntryFieldIndex(key) : TitleOrMarkerIndex(key);
      }
    } else if (first != ';') {
      size_t key_size = equals != std::string_view::npos ? equals - begin : end - begin;
      std::string_view key(trimmed_begin, key_size);
      if constexpr (!kEveryField) {
        index = TitleOrMarkerIndex(ini::TrimBlanks(key));
      } else if (expected < kEntryFieldCount && MatchesFieldKey(key, expected)) {
        index = static_cast<int>(expected);
      } else {
        index = EntryFieldIndex(ini::TrimBlanks(key));
      }
      if (index >= 0 && equals != std::string_view::npos) {
        // The value runs from after the "=" to the line's trimmed end.
        const char* value_begin = trimmed_begin + key_size + 1;
        while (value_begin < trimmed_end && ini::IsBlank(*value_begin)) ++value_begin;
        value = std::string_view(value_begin, static_cast<size_t>(trimmed_end - value_begin));
      }
    }
    if (index >= 0) {
      expected = static_cast<size_t>(index) + 1;
      uint32_t bit = uint32_t{1} << index;
      if ((seen & bit) == 0) {
        seen |= bit;
        // An empty value takes the field's default, as a missing one does.
        std::string_view unquoted = ini::Unquote(value);
        values[static_cast<size_t>(index)] =
            unquoted.empty() ? kEntryDefaults[static_cast<size_t>(index)] : unquoted;
      }
      // Both found, and a key line is content: nothing later changes them.
      constexpr uint32_t kBoth = 1u | (1u << kVariationField);
      if (!kEveryField && (seen & kBoth) == kBoth) break;
      continue;
    }
    if constexpr (!kEveryField) continue;  // other lines are not read
    static_assert(kAddedVariablesBegin.front() == '/' && kAddedVariablesEnd.front() == '/');
    if (first == '/' && IsLayoutCommentLine(trimmed)) continue;
    others_.push_back(line);
  }
  if (!has_content) return false;
  // The fields the body does not name take their defaults.
  constexpr uint32_t kWanted =
      kEveryField ? (uint32_t{1} << kEntryFieldCount) - 1 : 1u | (1u << kVariationField);
  for (uint32_t missing = kWanted & ~seen; missing != 0; missing &= missing - 1) {
    auto field = static_cast<size_t>(std::countr_zero(missing));
    values[field] = kEntryDefaults[field];
  }
  return true;
}

}  // namespace fltsim
