#include "entries/cached_entry.h"

#include <algorithm>
#include <cstring>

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
const std::array<Layout, 3> kLayouts = {BuildLayout("\r\n"), BuildLayout("\n"), BuildLayout("\r")};

// A file's line ending is CR LF, LF or CR (ini::Document::line_ending).
const Layout& TheLayout(std::string_view line_break) {
  if (line_break == "\n") return kLayouts[1];
  if (line_break == "\r") return kLayouts[2];
  return kLayouts[0];
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

}  // namespace

CachedEntry::CachedEntry() : CachedEntry(Values{}, {}) {}

CachedEntry::CachedEntry(const FltSimEntry& entry) : CachedEntry(ValuesOf(entry), {}) {}

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines)
    : places_(std::make_unique<ini::Place[]>(kEntryFieldCount + other_lines.size())),
      other_count_(static_cast<uint32_t>(other_lines.size())) {
  // One string of the entry's own: the values, then the lines.
  size_t size = 0;
  for (std::string_view value : values) size += value.size();
  for (std::string_view line : other_lines) size += line.size();
  auto text = std::make_shared<std::string>();
  text->reserve(size);
  auto keep = [&text](std::string_view part) {
    ini::Place place{static_cast<uint32_t>(text->size()), static_cast<uint32_t>(part.size())};
    text->append(part);
    return place;
  };
  for (size_t i = 0; i < kEntryFieldCount; ++i) places_[i] = keep(values[i]);
  for (size_t i = 0; i < other_lines.size(); ++i) {
    places_[kEntryFieldCount + i] = keep(other_lines[i]);
  }
  text_ = std::move(text);
  is_default_ = IsDefaultVariationValue(value(kVariation));
}

CachedEntry::CachedEntry(std::shared_ptr<const std::string> text, const ini::Place* values,
                         const std::vector<ini::Place>& others)
    : text_(std::move(text)),
      places_(std::make_unique_for_overwrite<ini::Place[]>(kEntryFieldCount + others.size())),
      other_count_(static_cast<uint32_t>(others.size())) {
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    // An empty value reads as the field's default, as a missing one does.
    places_[i] = values[i].size != 0 ? values[i] : ini::Place{};
  }
  std::copy(others.begin(), others.end(), places_.get() + kEntryFieldCount);
  is_default_ = IsDefaultVariationValue(value(kVariation));
}

CachedEntry::CachedEntry(const CachedEntry& other)
    : text_(other.text_),
      places_(std::make_unique_for_overwrite<ini::Place[]>(kEntryFieldCount + other.other_count_)),
      other_count_(other.other_count_),
      is_default_(other.is_default_) {
  std::copy_n(other.places_.get(), kEntryFieldCount + other_count_, places_.get());
}

CachedEntry& CachedEntry::operator=(const CachedEntry& other) {
  if (this != &other) *this = CachedEntry(other);
  return *this;
}

std::string_view CachedEntry::value(size_t field) const {
  const ini::Place& place = places_[field];
  return place.found() ? std::string_view(text_->data() + place.offset, place.size)
                       : kEntryDefaults[field];
}

CachedEntry::Values CachedEntry::values() const {
  Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = value(i);
  return values;
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  std::vector<std::string_view> lines;
  lines.reserve(other_count_);
  for (size_t i = 0; i < other_count_; ++i) lines.push_back(others()[i].In(*text_));
  return lines;
}

size_t CachedEntry::SectionTextSize(std::string_view line_break) const {
  const Layout& layout = TheLayout(line_break);
  size_t size = layout.pieces[kEntryFieldCount].size();
  for (size_t i = 0; i < kEntryFieldCount; ++i) size += layout.pieces[i].size() + value(i).size();
  for (size_t i = 0; i < other_count_; ++i) size += layout.line_break.size() + others()[i].size;
  return size;
}

void CachedEntry::AppendSectionText(std::string* text, std::string_view line_break) const {
  CachedEntry copy(*this);
  copy.LayOutAndMove(text, line_break);
}

void CachedEntry::LayOutAndMove(std::string* text, std::string_view line_break) {
  const Layout& layout = TheLayout(line_break);
  // Each place is read before it is moved: value i is only read at step i.
  auto put = [text](std::string_view part, ini::Place* place) {
    if (place->found()) *place = {static_cast<uint32_t>(text->size()), place->size};
    text->append(part);
  };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    text->append(layout.pieces[i]);
    put(value(i), &places_[i]);
  }
  text->append(layout.pieces[kEntryFieldCount]);
  ini::Place* lines = places_.get() + kEntryFieldCount;
  for (size_t i = 0; i < other_count_; ++i) {
    text->append(layout.line_break);
    put(lines[i].In(*text_), &lines[i]);
  }
}

FltSimEntry CachedEntry::entry() const {
  FltSimEntry entry;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    entry.*kEntryFields[i].member = std::string(value(i));
  }
  return entry;
}

void CachedEntry::set_entry(const FltSimEntry& entry) {
  // Copied from views of the old text before it is let go.
  *this = CachedEntry(ValuesOf(entry), other_lines());
}

}  // namespace fltsim
