#include "entries/section_layout.h"

#include <cstring>

#include "entries/entry_fields.h"
#include "ini/line_rules.h"

namespace fltsim {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// Appends to *text the layout of the 24 values in record order, then the
// other lines; `visit_others(f)` calls f with each of those in order.
template <typename VisitOthers>
void AppendText(const CachedEntry::Values& values, const VisitOthers& visit_others,
                std::string* text) {
  size_t size = kAddedVariablesBegin.size() + kAddedVariablesEnd.size() + 2 * kLineBreak.size();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    size += kEntryKeys[i].size() + 1 + values[i].size() + kLineBreak.size();
  }
  visit_others([&size](std::string_view line) { size += kLineBreak.size() + line.size(); });
  // Sized once and filled by copies: this runs for every variation of every
  // rewrite.
  size_t start = text->size();
  text->resize(start + size - kLineBreak.size());
  char* out = text->data() + start;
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
  visit_others([&add_line](std::string_view line) { add_line(line); });
  text->resize(static_cast<size_t>(out - text->data()));
}

template <typename Lines>
std::string BuildText(const CachedEntry::Values& values, const Lines& other_lines) {
  std::string text;
  AppendText(
      values,
      [&other_lines](const auto& f) {
        for (const auto& line : other_lines) f(line);
      },
      &text);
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
  std::string text;
  CachedEntry::OtherLines others;
  AppendFltSimSectionText(entry.values(&others), others, &text);
  return text;
}

void AppendFltSimSectionText(const CachedEntry::Values& values,
                             const CachedEntry::OtherLines& others, std::string* text) {
  AppendText(
      values,
      [&others](const auto& f) {
        CachedEntry::OtherLines lines = others;
        std::string_view line;
        while (lines.Next(&line)) f(line);
      },
      text);
}

bool IsDefaultVariation(const CachedEntry& entry) { return IsDefaultVariation(entry.values()); }

bool IsDefaultVariation(const CachedEntry::Values& values) {
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  return IsDefaultVariationName(values[kVariation]);
}

bool IsDefaultVariation(const FltSimEntry& entry) {
  return IsDefaultVariationName(entry.ui_variation);
}

bool IsLayoutCommentLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return trimmed == kAddedVariablesBegin || trimmed == kAddedVariablesEnd;
}

}  // namespace fltsim
