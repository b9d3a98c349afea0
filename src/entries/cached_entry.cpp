#include "entries/cached_entry.h"

#include "entries/entry_fields.h"

namespace fltsim {
namespace {

constexpr char kEnd = '\n';
static_assert(kEntryFields.size() == kEntryFieldCount);

std::string Pack(const FltSimEntry& entry, std::string_view other_text) {
  size_t size = other_text.size();
  for (const EntryField& field : kEntryFields) size += (entry.*field.member).size() + 1;
  std::string packed;
  packed.reserve(size);
  for (const EntryField& field : kEntryFields) {
    packed += entry.*field.member;
    packed += kEnd;
  }
  packed += other_text;
  return packed;
}

}  // namespace

CachedEntry::CachedEntry(const FltSimEntry& entry) : packed_(Pack(entry, {})) {}

CachedEntry::Values CachedEntry::values() const {
  Values values{};
  std::string_view rest = packed_;
  for (std::string_view& value : values) {
    size_t end = rest.find(kEnd);
    if (end == std::string_view::npos) break;  // only a default-constructed entry
    value = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  return values;
}

std::string_view CachedEntry::title() const {
  std::string_view packed = packed_;
  return packed.substr(0, packed.find(kEnd));
}

std::string_view CachedEntry::OtherText() const {
  std::string_view rest = packed_;
  for (size_t i = 0; i < kEntryFieldCount; ++i) {
    size_t end = rest.find(kEnd);
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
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
  while (!rest.empty()) {
    size_t end = rest.find(kEnd);
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

void CachedEntry::set_entry(const FltSimEntry& entry) { packed_ = Pack(entry, OtherText()); }

void CachedEntry::add_other_line(std::string_view line) {
  if (packed_.empty()) packed_ = Pack(FltSimEntry{}, {});
  packed_ += line;
  packed_ += kEnd;
}

}  // namespace fltsim
