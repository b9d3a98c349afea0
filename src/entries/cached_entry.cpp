#include "entries/cached_entry.h"

#include "entries/entry_fields.h"
#include "entries/section_layout.h"

namespace fltsim {
namespace {

static_assert(kEntryFields.size() == kEntryFieldCount);

constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);

// The fixed text of a section in one line ending: piece i comes before
// value i (the line break that ends the line before, the opening comment
// line before engine_variant, and "key="), the last piece after the last
// value. Built once per line ending, so that a rewrite copies two runs a
// line and never converts the text afterwards.
struct Layout {
  std::string line_break;
  std::array<std::string, kEntryFieldCount + 1> pieces;
};

Layout BuildLayout(std::string_view line_break) {
  Layout built;
  built.line_break = line_break;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    std::string& piece = built.pieces[i];
    if (i > 0) piece += line_break;
    if (kEntryFields[i].member == &FltSimEntry::engine_variant) {
      piece += kAddedVariablesBegin;
      piece += line_break;
    }
    piece += kEntryKeys[i];
    piece += '=';
  }
  built.pieces[kEntryFieldCount] = std::string(line_break) + std::string(kAddedVariablesEnd);
  return built;
}

// Built when the library is loaded, not on a first call: a local static
// would take a thread-safe guard, which on Windows sets up the threading
// runtime (several system calls) inside the first call.
const std::array<Layout, 3> kLayouts = {BuildLayout("\r\n"), BuildLayout("\n"),
                                        BuildLayout("\r")};

// A file's line ending is CR LF, LF or CR (ini::Document::line_ending).
const Layout& TheLayout(std::string_view line_break) {
  if (line_break == "\n") return kLayouts[1];
  if (line_break == "\r") return kLayouts[2];
  return kLayouts[0];
}

}  // namespace

CachedEntry::CachedEntry(const FltSimEntry& entry) { set_entry(entry); }

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines)
    : other_lines_(other_lines.begin(), other_lines.end()) {
  for (size_t i = 0; i < kEntryFieldCount; ++i) values_[i] = values[i];
  is_default_ = IsDefaultVariationValue(values_[kVariation]);
}

CachedEntry::Values CachedEntry::values() const {
  Values views;
  for (size_t i = 0; i < kEntryFieldCount; ++i) views[i] = values_[i];
  return views;
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  return std::vector<std::string_view>(other_lines_.begin(), other_lines_.end());
}

void CachedEntry::AppendSectionText(std::string* text, std::string_view line_break) const {
  const Layout& layout = TheLayout(line_break);
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    text->append(layout.pieces[i]);
    text->append(values_[i]);
  }
  text->append(layout.pieces[kEntryFieldCount]);
  for (const std::string& line : other_lines_) {
    text->append(layout.line_break);
    text->append(line);
  }
}

FltSimEntry CachedEntry::entry() const {
  FltSimEntry entry;
  for (size_t i = 0; i < kEntryFieldCount; ++i) entry.*kEntryFields[i].member = values_[i];
  return entry;
}

void CachedEntry::set_entry(const FltSimEntry& entry) {
  for (size_t i = 0; i < kEntryFieldCount; ++i) values_[i] = entry.*kEntryFields[i].member;
  is_default_ = IsDefaultVariation(entry);
}

}  // namespace fltsim
