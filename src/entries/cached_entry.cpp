#include "entries/cached_entry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "entries/entry_fields.h"
#include "entries/entry_record.h"
#include "entries/section_layout.h"

namespace fltsim {
namespace {

static_assert(kEntryFields.size() == kEntryFieldCount);

// Each item is its length (LEB128: seven bits a byte, low bits first, the
// high bit set on all bytes but the last), then its bytes. Any byte may
// occur in an item, so the packing never depends on what callers store.
size_t PackedSize(std::string_view item) {
  size_t size = item.size() + 1;
  for (size_t length = item.size() >> 7; length != 0; length >>= 7) ++size;
  return size;
}

// Writes the item at `out`, into room sized by PackedSize; returns its end.
char* PutItem(char* out, std::string_view item) {
  size_t length = item.size();
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return std::copy(item.begin(), item.end(), out);
}

// Splits the first item off *rest; false at the end of the packed text.
inline bool NextItem(std::string_view* rest, std::string_view* item) {
  // Most items are shorter than 128 bytes: one length byte.
  if (!rest->empty() && static_cast<unsigned char>(rest->front()) < 0x80) {
    size_t length = static_cast<unsigned char>(rest->front());
    *item = rest->substr(1, length);
    rest->remove_prefix(1 + item->size());
    return true;
  }
  size_t length = 0;
  size_t i = 0;
  for (int shift = 0; i < rest->size(); shift += 7) {
    auto byte = static_cast<unsigned char>((*rest)[i++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      *item = rest->substr(i, length);
      rest->remove_prefix(i + item->size());
      return true;
    }
  }
  return false;
}

std::string Pack(const CachedEntry::Values& values,
                 const std::vector<std::string_view>& other_lines) {
  // Sized once and filled in place: this runs for every variation loaded.
  size_t size = 0;
  for (std::string_view value : values) size += PackedSize(value);
  for (std::string_view line : other_lines) size += PackedSize(line);
  std::string packed(size, '\0');
  char* out = packed.data();
  for (std::string_view value : values) out = PutItem(out, value);
  for (std::string_view line : other_lines) out = PutItem(out, line);
  return packed;
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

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

constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);

// Reads an entry of the file-text form again, into `reader`. (No reader
// is kept per thread: a thread-local object with a destructor would keep
// the library from being unloaded, and with it the cache.)
const VariationReader& Reread(std::string_view body, VariationReader* reader) {
  // The body was read before, with content: it has some still.
  (void)reader->Parse(body);
  return *reader;
}

// Appends the layout of `values` and `others` (AppendSectionText).
void AppendLayout(const CachedEntry::Values& values, const std::vector<std::string_view>& others,
                  std::string_view line_break, std::string* text) {
  const Layout& layout = TheLayout(line_break);
  const auto& pieces = layout.pieces;
  auto put = [text](std::string_view part) { text->append(part); };
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    put(pieces[i]);
    put(values[i]);
  }
  put(pieces[kEntryFieldCount]);
  for (std::string_view line : others) {
    put(layout.line_break);
    put(line);
  }
}

}  // namespace

CachedEntry::CachedEntry(const FltSimEntry& entry)
    : form_(Pack(ValuesOf(entry), std::vector<std::string_view>())),
      is_default_(IsDefaultVariation(entry)) {}

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines)
    : form_(Pack(values, other_lines)), is_default_(IsDefaultVariationValue(values[kVariation])) {}

CachedEntry CachedEntry::OfFileText(std::shared_ptr<const std::string> file_text,
                                    std::string_view body, const Values& values) {
  if (file_text->size() > UINT32_MAX) {
    VariationReader reader;
    (void)reader.Parse(body);
    return CachedEntry(reader.values(), reader.other_lines());
  }
  FileView view;
  auto offset_of = [&](std::string_view part) {
    return static_cast<uint32_t>(part.data() - file_text->data());
  };
  view.body_offset = offset_of(body);
  view.body_size = static_cast<uint32_t>(body.size());
  // A missing title is the empty default, which lies nowhere in the text.
  if (!values[0].empty()) {
    view.title_offset = offset_of(values[0]);
    view.title_size = static_cast<uint32_t>(values[0].size());
  }
  view.text = std::move(file_text);
  CachedEntry entry;
  entry.form_ = std::move(view);
  entry.is_default_ = IsDefaultVariationValue(values[kVariation]);
  return entry;
}

std::string_view CachedEntry::packed() const {
  const std::string* packed = std::get_if<std::string>(&form_);
  return packed != nullptr ? std::string_view(*packed) : std::string_view();
}

std::string_view CachedEntry::body() const {
  const FileView& view = std::get<FileView>(form_);
  return std::string_view(*view.text).substr(view.body_offset, view.body_size);
}

CachedEntry::Values CachedEntry::values() const {
  if (is_file_text()) {
    VariationReader reader;
    return Reread(body(), &reader).values();
  }
  Values values{};
  std::string_view rest = packed();
  for (std::string_view& value : values) {
    if (!NextItem(&rest, &value)) break;  // only a default-constructed entry
  }
  return values;
}

std::string_view CachedEntry::title() const {
  if (const FileView* view = std::get_if<FileView>(&form_)) {
    // (From the pointer: sorting the cache asks for titles over and over.)
    return std::string_view(view->text->data() + view->title_offset, view->title_size);
  }
  return value(0);
}

std::string_view CachedEntry::value(size_t field) const {
  if (is_file_text()) return values()[field];
  std::string_view rest = packed();
  std::string_view item;
  for (size_t i = 0; i <= field; ++i) {
    if (!NextItem(&rest, &item)) return {};
  }
  return item;
}

std::string_view CachedEntry::OtherItems() const {
  std::string_view rest = packed();
  std::string_view skipped;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    if (!NextItem(&rest, &skipped)) return {};
  }
  return rest;
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  if (is_file_text()) {
    VariationReader reader;
    return Reread(body(), &reader).other_lines();
  }
  std::vector<std::string_view> lines;
  std::string_view rest = OtherItems();
  std::string_view line;
  while (NextItem(&rest, &line)) lines.push_back(line);
  return lines;
}

void CachedEntry::AppendSectionText(std::string* text, std::string_view line_break,
                                    VariationReader* scratch) const {
  if (is_file_text()) {
    VariationReader own;
    const VariationReader& reader = Reread(body(), scratch != nullptr ? scratch : &own);
    AppendLayout(reader.values(), reader.other_lines(), line_break, text);
  } else {
    AppendLayout(values(), other_lines(), line_break, text);
  }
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
  // Packed from views of the old text before it is let go.
  *this = CachedEntry(ValuesOf(entry), other_lines());
}

}  // namespace fltsim
