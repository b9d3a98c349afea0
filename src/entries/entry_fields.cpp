#include "entries/entry_fields.h"

#include "ini/line_rules.h"

namespace fltsim {

int EntryFieldIndex(std::string_view key) {
  for (size_t i = 0; i < kEntryKeys.size(); ++i) {
    if (ini::NamesEqual(key, kEntryKeys[i])) return static_cast<int>(i);
  }
  return -1;
}

bool IsDefaultVariationValue(std::string_view ui_variation) {
  if (ui_variation.size() != kDefaultVariationMarker.size()) return false;
  for (size_t i = 0; i < ui_variation.size(); ++i) {
    char c = ui_variation[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDefaultVariationMarker[i]) return false;
  }
  return true;
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  return IsDefaultVariationValue(entry.ui_variation);
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
