/*
 * Recognises and writes a variation section's text: its numbered name, its keys, the default
 * marker and the layout's comment lines. The functions share no state. For non-negative numbers,
 * ParseVariationNumber reads back what VariationSectionName writes.
 */
#include "entries/entry_fields.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "ini/line_rules.h"

namespace fltsim {

std::optional<int> ParseVariationNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "fltsim.";
  if (name.size() <= kPrefix.size() || !ini::NamesEqual(name.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  std::string_view digits = name.substr(kPrefix.size());
  // Gives each number one spelling: "fltsim.0" passes, "fltsim.007" does not.
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    // Checked after each digit, so the next multiplication starts from at most INT_MAX and cannot
    // overflow, however long the name. 2147483648 is refused here.
    if (number > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(number);
}

std::string VariationSectionName(int number) {
  // What "fltsim.%d" formats, without a printf per section: a rewrite names
  // every variation twice. Any int fits in a section name, and the name in
  // the string's own storage (no allocation).
  constexpr std::string_view kPrefix = "fltsim.";
  char name[kPrefix.size() + 11];  // an int's digits and sign
  std::memcpy(name, kPrefix.data(), kPrefix.size());
  char* end = std::to_chars(name + kPrefix.size(), name + sizeof name, number).ptr;
  // to_chars writes no terminating null, so the length comes from its end pointer.
  return std::string(name, static_cast<size_t>(end - name));
}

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
    // Only the input is folded, so the marker itself must stay upper-case.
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
  // Unlike keys, these lines must match in letter case.
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
