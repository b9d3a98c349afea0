#include "entries/cached_entry.h"

#include <algorithm>
#include <cstring>

#include "entries/entry_fields.h"

namespace fltsim {
namespace {

static_assert(kEntryFields.size() == kEntryFieldCount);
// The cache holds one per variation of every file it has seen.
static_assert(sizeof(CachedEntry) <= 32);

constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);

// The line breaks of CachedEntry::joined_by(), by the value of its two bits.
constexpr std::string_view kJoints[] = {{}, "\n", "\r\n", "\r"};

// The fixed text of a section in one line ending: piece i comes before
// value i (the line break that ends the line before, the opening comment
// line before engine_variant, and "key="), the last piece after the last
// value. Built once per line ending, so that a rewrite copies two runs a
// line and never converts the text afterwards.
struct Layout {
  std::string line_break;
  std::array<std::string, kEntryFieldCount + 1> pieces;
  size_t size = 0;  // of the pieces together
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
  for (const std::string& piece : built.pieces) built.size += piece.size();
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

void CachedEntry::Allocate(uint32_t present, size_t other_count) {
  present_ = present;
  other_count_ = static_cast<uint32_t>(other_count);
  places_ = std::make_unique_for_overwrite<ini::Place[]>(value_count() + other_count);
}

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines) {
  // One string of the entry's own: the values, then the lines. Every value
  // has a place, an empty one too (it is written empty, not as the default).
  Allocate(kValueBits, other_lines.size());
  size_t size = 0;
  for (std::string_view value : values) size += value.size();
  for (std::string_view line : other_lines) size += line.size();
  auto text = std::make_shared<std::string>();
  text->reserve(size);
  ini::Place* place = places_.get();
  auto keep = [&](std::string_view part) {
    *place++ = {static_cast<uint32_t>(text->size()), static_cast<uint32_t>(part.size())};
    text->append(part);
  };
  for (std::string_view value : values) keep(value);
  for (std::string_view line : other_lines) keep(line);
  text_ = std::move(text);
  MarkDefault();
}

CachedEntry::CachedEntry(std::shared_ptr<const std::string> text, const ini::Place* values,
                         const std::vector<ini::Place>& others)
    : text_(std::move(text)) {
  // An empty value reads as the field's default, as a missing one does.
  uint32_t present = 0;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    if (values[i].size != 0) present |= uint32_t{1} << i;
  }
  // Line `i` joins the run before it when one line break lies between them,
  // the same as every other join's: the first break found decides. (No line
  // holds a CR or an LF, so a run splits back into its lines exactly.)
  const std::string_view all = *text_;
  std::string_view joint;
  auto joins = [&](size_t i) {
    const size_t end = static_cast<size_t>(others[i - 1].offset) + others[i - 1].size;
    if (others[i].offset < end) return false;
    const size_t gap = others[i].offset - end;
    const char* between = all.data() + end;
    const bool one_break = gap == 1 ? between[0] == '\n' || between[0] == '\r'
                                    : gap == 2 && between[0] == '\r' && between[1] == '\n';
    if (!one_break) return false;
    if (joint.empty()) joint = std::string_view(between, gap);
    return gap == joint.size() && between[0] == joint[0];
  };
  size_t runs = others.empty() ? 0 : 1;
  for (size_t i = 1; i < others.size(); ++i) {
    if (!joins(i)) ++runs;
  }
  Allocate(present, runs);
  set_joined_by(joint);
  ini::Place* place = places_.get();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    if (values[i].size != 0) *place++ = values[i];
  }
  for (size_t i = 0; i < others.size(); ++i) {
    if (i > 0 && joins(i)) {
      place[-1].size = others[i].offset + others[i].size - place[-1].offset;
    } else {
      *place++ = others[i];
    }
  }
  MarkDefault();
}

std::string_view CachedEntry::joined_by() const {
  return kJoints[(present_ & kJoinBits) >> kJoinShift];
}

void CachedEntry::set_joined_by(std::string_view line_break) {
  uint32_t kind = 3;
  while (kind > 0 && kJoints[kind] != line_break) --kind;
  present_ = (present_ & ~kJoinBits) | kind << kJoinShift;
}

CachedEntry::CachedEntry(const CachedEntry& other) : text_(other.text_) {
  Allocate(other.present_, other.other_count_);
  std::copy_n(other.places_.get(), value_count() + other_count_, places_.get());
}

CachedEntry& CachedEntry::operator=(const CachedEntry& other) {
  if (this != &other) *this = CachedEntry(other);
  return *this;
}

void CachedEntry::MarkDefault() {
  if (IsDefaultVariationValue(value(kVariation))) present_ |= kDefaultBit;
}

std::string_view CachedEntry::value(size_t field) const {
  uint32_t bit = uint32_t{1} << field;
  if ((present_ & bit) == 0) return kEntryDefaults[field];
  const ini::Place& place = places_[static_cast<size_t>(std::popcount(present_ & (bit - 1)))];
  return std::string_view(text_->data() + place.offset, place.size);
}

CachedEntry::Values CachedEntry::values() const {
  Values values;
  const ini::Place* place = places_.get();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    values[i] =
        (present_ >> i & 1) != 0 ? (place++)->In(*text_) : kEntryDefaults[i];
  }
  return values;
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  std::vector<std::string_view> lines;
  lines.reserve(other_count_);
  const std::string_view joint = joined_by();
  for (size_t i = 0; i < other_count_; ++i) {
    std::string_view run = others()[i].In(*text_);
    if (joint.empty()) {
      lines.push_back(run);
      continue;
    }
    for (size_t at = run.find(joint); at != std::string_view::npos; at = run.find(joint)) {
      lines.push_back(run.substr(0, at));
      run.remove_prefix(at + joint.size());
    }
    lines.push_back(run);
  }
  return lines;
}

size_t CachedEntry::JointsToChange(std::string_view line_break) const {
  const std::string_view joint = joined_by();
  if (joint.empty() || joint == line_break) return 0;
  size_t joints = 0;
  for (size_t i = 0; i < other_count_; ++i) {
    std::string_view run = others()[i].In(*text_);
    for (size_t at = run.find(joint); at != std::string_view::npos; at = run.find(joint, at + 1)) {
      ++joints;
    }
  }
  return joints;
}

size_t CachedEntry::SectionTextSize(std::string_view line_break) const {
  const Layout& layout = TheLayout(line_break);
  size_t size = layout.size + other_count_ * layout.line_break.size();
  const ini::Place* place = places_.get();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    size += (present_ >> i & 1) != 0 ? (place++)->size : kEntryDefaults[i].size();
  }
  for (size_t i = 0; i < other_count_; ++i) size += (place++)->size;
  // Runs joined by another line break take this one.
  const size_t joints = JointsToChange(layout.line_break);
  return size - joints * joined_by().size() + joints * layout.line_break.size();
}

void CachedEntry::AppendSectionText(std::string* text, std::string_view line_break) const {
  size_t at = text->size();
  text->resize(at + SectionTextSize(line_break));
  CachedEntry copy(*this);
  copy.LayOutAndMove(text->data() + at, text->data(), line_break);
}

char* CachedEntry::LayOutAndMove(char* out, const char* text, std::string_view line_break) {
  const Layout& layout = TheLayout(line_break);
  // Written through a pointer: a rewrite lays out thousands of entries,
  // each some sixty short pieces.
  auto put = [&out](std::string_view part) {
    if (!part.empty()) std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  const char* from = text_->data();
  ini::Place* place = places_.get();
  // Each place is read before it is moved.
  auto move = [&](ini::Place* moved) {
    std::string_view part(from + moved->offset, moved->size);
    moved->offset = static_cast<uint32_t>(out - text);
    put(part);
  };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    put(layout.pieces[i]);
    if ((present_ >> i & 1) != 0) {
      move(place++);
    } else {
      put(kEntryDefaults[i]);
    }
  }
  put(layout.pieces[kEntryFieldCount]);
  const std::string_view joint = joined_by();
  const bool rejoin = !joint.empty() && joint != layout.line_break;
  for (size_t i = 0; i < other_count_; ++i) {
    put(layout.line_break);
    if (!rejoin) {
      move(place++);
      continue;
    }
    // A run joined by another line break: its lines, joined by this one.
    std::string_view run(from + place->offset, place->size);
    char* const start = out;
    for (size_t at = run.find(joint); at != std::string_view::npos; at = run.find(joint)) {
      put(run.substr(0, at));
      put(layout.line_break);
      run.remove_prefix(at + joint.size());
    }
    put(run);
    *place++ = {static_cast<uint32_t>(start - text), static_cast<uint32_t>(out - start)};
  }
  if (rejoin) set_joined_by(layout.line_break);
  return out;
}

FltSimEntry CachedEntry::entry() const {
  FltSimEntry entry;
  Values unpacked = values();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    entry.*kEntryFields[i].member = std::string(unpacked[i]);
  }
  return entry;
}

void CachedEntry::set_entry(const FltSimEntry& entry) {
  // Copied from views of the old text before it is let go.
  *this = CachedEntry(ValuesOf(entry), other_lines());
}

}  // namespace fltsim
