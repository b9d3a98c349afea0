#include "entries/section_layout.h"

#include <cstring>

#include "entries/entry_fields.h"
#include "ini/line_rules.h"

namespace fltsim {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The layout from the 24 values in record order, then `other_lines`.
template <typename OtherLines>
std::string BuildText(const CachedEntry::Values& values, const OtherLines& other_lines) {
  size_t size = kAddedVariablesBegin.size() + kAddedVariablesEnd.size() + 2 * kLineBreak.size();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    size += kEntryKeys[i].size() + 1 + values[i].size() + kLineBreak.size();
  }
  for (const auto& line : other_lines) size += kLineBreak.size() + line.size();
  // Sized once and filled by copies: this runs for every variation of every
  // rewrite.
  std::string text(size - kLineBreak.size(), '\0');
  char* out = text.data();
  bool first = true;
  auto put = [&out](std::string_view part) {
    if (part.empty()) return;
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  auto add_line = [&](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    if (!first) put(kLineBreak);
    first = false;
    put(a);
    put(b);
    put(c);
  };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    const EntryField& field = kEntryFields[i];
    if (field.member == &FltSimEntry::engine_variant) add_line(kAddedVariablesBegin);
    add_line(kEntryKeys[i], "=", values[i]);
  }
  add_line(kAddedVariablesEnd);
  for (const auto& line : other_lines) add_line(line);
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

bool IsDefaultVariationName(std::string_view variation) {
  if (variation.size() != kDefaultVariationMarker.size()) return false;
  for (size_t i = 0; i < variation.size(); ++i) {
    char c = variation[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDefaultVariationMarker[i]) return false;
  }
  return true;
}

}  // namespace

std::string BuildFltSimSectionText(const FltSimEntry& entry) {
  return BuildText(ValuesOf(entry), std::vector<std::string_view>());
}

std::string BuildFltSimSectionText(const FltSimEntry& entry,
                                   const std::vector<std::string>& other_lines) {
  return BuildText(ValuesOf(entry), other_lines);
}

std::string BuildFltSimSectionText(const CachedEntry& entry) {
  return BuildText(entry.values(), entry.other_lines());
}

bool IsDefaultVariation(const CachedEntry& entry) {
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  return IsDefaultVariationName(entry.values()[kVariation]);
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  return IsDefaultVariationName(entry.ui_variation);
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
