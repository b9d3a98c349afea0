#include "entries/section_layout.h"

#include "entries/entry_fields.h"
#include "ini/line_rules.h"

namespace fltsim {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

std::string BuildFltSimSectionText(const FltSimEntry& entry) {
  std::string text;
  bool first = true;
  auto add_line = [&](std::string_view a, std::string_view b = {}) {
    if (!first) text += kLineBreak;
    first = false;
    text += a;
    text += b;
  };
  for (const EntryField& field : kEntryFields) {
    if (field.member == &FltSimEntry::engine_variant) add_line(kAddedVariablesBegin);
    add_line(field.key, "=");
    text += entry.*field.member;
  }
  add_line(kAddedVariablesEnd);
  return text;
}

std::string BuildFltSimSectionText(const FltSimEntry& entry,
                                   const std::vector<std::string>& other_lines) {
  std::string text = BuildFltSimSectionText(entry);
  for (const std::string& line : other_lines) {
    text += kLineBreak;
    text += line;
  }
  return text;
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  const std::string& variation = entry.ui_variation;
  if (variation.size() != kDefaultVariationMarker.size()) return false;
  for (size_t i = 0; i < variation.size(); ++i) {
    char c = variation[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDefaultVariationMarker[i]) return false;
  }
  return true;
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
