#include "entries/cached_entry.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "entries/entry_fields.h"
#include "entries/layout_pieces.h"
#include "entries/short_copy.h"

namespace fltsim {
namespace {

static_assert(kEntryFields.size() == kEntryFieldCount);

// The string is: the size of the lengths that follow, the number of other
// lines, the length of each value and then of each other line (all LEB128:
// seven bits a byte, low bits first, the high bit set on all bytes but the
// last), then the section's text. Any byte may occur in an item: the
// lengths, not the text's line breaks, say where each one ends.
size_t LengthSize(size_t length) {
  size_t size = 1;
  for (length >>= 7; length != 0; length >>= 7) ++size;
  return size;
}

char* PutLength(char* out, size_t length) {
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return out;
}

// Reads a length written by PutLength and advances *at past it.
size_t TakeLength(const char** at) {
  const char* p = *at;
  // Most items are shorter than 128 bytes: one byte.
  if (static_cast<unsigned char>(*p) < 0x80) {
    *at = p + 1;
    return static_cast<unsigned char>(*p);
  }
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(*p++);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  *at = p;
  return length;
}

// Where items may be copied from in whole blocks: a text they are views
// of, readable to its end. An empty one holds no item.
class BlockSource {
 public:
  static constexpr size_t kBlock = 16;

  BlockSource() = default;
  explicit BlockSource(std::string_view text)
      : begin_(reinterpret_cast<uintptr_t>(text.data())), end_(begin_ + text.size()) {}

  // Copies `item` and returns the end of the copy. An item that lies in the
  // text and ends a block or more before its end is copied in whole
  // 16-byte blocks, which may write up to 15 bytes past the copy (the
  // builder leaves that room): loaded values vary in length, and choosing
  // how to copy each cost more than the copy.
  char* Copy(char* out, std::string_view item) const {
    auto at = reinterpret_cast<uintptr_t>(item.data());
    if (at < begin_ || at + item.size() + kBlock > end_) return CopyRun(out, item);
    for (size_t done = 0; done < item.size(); done += kBlock) {
      std::memcpy(out + done, item.data() + done, kBlock);
    }
    return out + item.size();
  }

 private:
  uintptr_t begin_ = 0;
  uintptr_t end_ = 0;
};

// Piece I of the layout, then `value`: the piece's size is known when
// compiling, so its copy is a few moves rather than a call.
template <size_t I>
char* PutPieceAndValue(char* out, std::string_view value, const BlockSource& source) {
  constexpr std::string_view piece = kLayout.piece(I);
  std::memcpy(out, piece.data(), piece.size());
  return source.Copy(out + piece.size(), value);
}

template <size_t... I>
char* PutRecord(char* out, const CachedEntry::Values& values, const BlockSource& source,
                std::index_sequence<I...>) {
  ((out = PutPieceAndValue<I>(out, values[I], source)), ...);
  return out;
}

std::string Build(const CachedEntry::Values& values,
                  const std::vector<std::string_view>& other_lines,
                  const BlockSource& source = BlockSource()) {
  // Sized once and filled in place: this runs for every variation loaded.
  size_t lengths_size = LengthSize(other_lines.size());
  size_t text_size = kLayout.size();
  for (std::string_view value : values) {
    lengths_size += LengthSize(value.size());
    text_size += value.size();
  }
  for (std::string_view line : other_lines) {
    lengths_size += LengthSize(line.size());
    text_size += kLayoutLineBreak.size() + line.size();
  }
  std::string packed;
  size_t size = LengthSize(lengths_size) + lengths_size + text_size;
  packed.resize(size + BlockSource::kBlock);  // room for the last block copied
  char* out = PutLength(packed.data(), lengths_size);
  out = PutLength(out, other_lines.size());
  for (std::string_view value : values) out = PutLength(out, value.size());
  for (std::string_view line : other_lines) out = PutLength(out, line.size());
  out = PutRecord(out, values, source, std::make_index_sequence<kEntryFieldCount>());
  out = PutPieceAndValue<kEntryFieldCount>(out, {}, source);
  for (std::string_view line : other_lines) {
    out = CopyRun(out, kLayoutLineBreak);
    out = source.Copy(out, line);
  }
  packed.resize(size);
  return packed;
}

CachedEntry::Values ValuesOf(const FltSimEntry& entry) {
  CachedEntry::Values values;
  for (size_t i = 0; i < kEntryFieldCount; ++i) values[i] = entry.*kEntryFields[i].member;
  return values;
}

}  // namespace

CachedEntry::CachedEntry(const FltSimEntry& entry)
    : packed_(Build(ValuesOf(entry), std::vector<std::string_view>())) {}

CachedEntry::CachedEntry(const Values& values, const std::vector<std::string_view>& other_lines,
                         std::string_view source)
    : packed_(Build(values, other_lines, BlockSource(source))) {}

CachedEntry::Header CachedEntry::ReadHeader() const {
  Header header;
  const char* at = packed_.data();
  size_t lengths_size = TakeLength(&at);
  header.text_begin = static_cast<size_t>(at - packed_.data()) + lengths_size;
  header.other_count = TakeLength(&at);
  header.lengths = at;
  return header;
}

CachedEntry::Values CachedEntry::values() const {
  Values values{};
  if (packed_.empty()) return values;
  Header header = ReadHeader();
  const char* lengths = header.lengths;
  size_t at = header.text_begin;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    at += kLayout.piece(i).size();
    size_t length = TakeLength(&lengths);
    values[i] = std::string_view(packed_.data() + at, length);
    at += length;
  }
  return values;
}

std::string_view CachedEntry::title() const { return value(0); }

std::string_view CachedEntry::value(size_t field) const {
  if (packed_.empty()) return {};
  Header header = ReadHeader();
  const char* lengths = header.lengths;
  size_t at = header.text_begin + kLayout.begin[field + 1];  // after pieces 0 to field
  for (size_t i = 0; i < field; ++i) at += TakeLength(&lengths);
  return std::string_view(packed_.data() + at, TakeLength(&lengths));
}

std::vector<std::string_view> CachedEntry::other_lines() const {
  std::vector<std::string_view> lines;
  if (packed_.empty()) return lines;
  Header header = ReadHeader();
  const char* lengths = header.lengths;
  size_t at = header.text_begin + kLayout.size();
  for (size_t i = 0; i < kEntryFieldCount; ++i) at += TakeLength(&lengths);
  for (size_t i = 0; i < header.other_count; ++i) {
    at += kLayoutLineBreak.size();
    size_t length = TakeLength(&lengths);
    lines.emplace_back(packed_.data() + at, length);
    at += length;
  }
  return lines;
}

std::string_view CachedEntry::section_text() const {
  if (packed_.empty()) return kLayout.all();
  return std::string_view(packed_).substr(ReadHeader().text_begin);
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
  // Built from views of the old string before it is replaced.
  packed_ = Build(ValuesOf(entry), other_lines());
}

void CachedEntry::add_other_line(std::string_view line) {
  std::vector<std::string_view> lines = other_lines();
  lines.push_back(line);
  packed_ = Build(values(), lines);
}

}  // namespace fltsim
