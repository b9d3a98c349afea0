#include "entries/cached_entry.h"

#include <cstring>

#include "entries/entry_fields.h"
#include "entries/packed_items.h"
#include "entries/short_copy.h"

namespace fltsim {
namespace {

static_assert(kEntryFields.size() == kEntryFieldCount);

// Each item is its length (LEB128: seven bits a byte, low bits first, the
// high bit set on all bytes but the last), then its bytes. Any byte may
// occur in an item, so the packing never depends on what callers store.
void AppendItem(std::string* packed, std::string_view item) {
  size_t length = item.size();
  do {
    auto low = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    packed->push_back(static_cast<char>(length != 0 ? (low | 0x80) : low));
  } while (length != 0);
  packed->append(item);
}

// AppendItem into a buffer sized by PackedSize; returns the end of the item.
char* PutItem(char* out, std::string_view item) {
  size_t length = item.size();
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return CopyRun(out, item);
}

size_t PackedSize(std::string_view item) {
  size_t size = item.size() + 1;
  for (size_t length = item.size() >> 7; length != 0; length >>= 7) ++size;
  return size;
}

std::string Pack(const FltSimEntry& entry, std::string_view other_items) {
  size_t size = other_items.size();
  for (const EntryField& field : kEntryFields) size += PackedSize(entry.*field.member);
  std::string packed;
  packed.reserve(size);
  for (const EntryField& field : kEntryFields) AppendItem(&packed, entry.*field.member);
  packed += other_items;
  return packed;
}

}  // namespace

CachedEntry::CachedEntry(const FltSimEntry& entry) : packed_(Pack(entry, {})) {}

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines) {
  // Sized once and filled in place: this runs for every variation loaded.
  size_t size = 0;
  for (std::string_view value : values) size += PackedSize(value);
  for (std::string_view line : other_lines) size += PackedSize(line);
  packed_.resize(size);
  char* out = packed_.data();
  for (std::string_view value : values) out = PutItem(out, value);
  for (std::string_view line : other_lines) out = PutItem(out, line);
}

CachedEntry::Values CachedEntry::values() const {
  Values values{};
  std::string_view rest = packed_;
  for (std::string_view& value : values) {
    if (!NextPackedItem(&rest, &value)) break;  // only a default-constructed entry
  }
  return values;
}

std::string_view CachedEntry::title() const {
  std::string_view rest = packed_;
  std::string_view title;
  NextPackedItem(&rest, &title);
  return title;
}

std::string_view CachedEntry::OtherText() const {
  std::string_view rest = packed_;
  std::string_view skipped;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    if (!NextPackedItem(&rest, &skipped)) return {};
  }
  return rest;
}

FltSimEntry CachedEntry::entry() const {
  FltSimEntry entry;
  Values unpacked = values();
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    entry.*kEntryFields[i].member = std::string(unpacked[i]);
  }
  return entry;
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  std::vector<std::string_view> lines;
  std::string_view rest = OtherText();
  std::string_view line;
  while (NextPackedItem(&rest, &line)) lines.push_back(line);
  return lines;
}

void CachedEntry::set_entry(const FltSimEntry& entry) { packed_ = Pack(entry, OtherText()); }

void CachedEntry::add_other_line(std::string_view line) {
  if (packed_.empty()) packed_ = Pack(FltSimEntry{}, {});
  AppendItem(&packed_, line);
}

}  // namespace fltsim
