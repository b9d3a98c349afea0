#include "entries/entry_cache.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace fltsim {
namespace {

// Constructed when the library is loaded, destroyed when it is unloaded.
FltSimEntryCache the_cache;

struct SortKey {
  std::string_view title;
  size_t position;
  uint64_t bytes_after_shared;
};

bool TitleThenPositionLess(const SortKey& a, const SortKey& b) {
  if (int order = a.title.compare(b.title); order != 0) return order < 0;
  return a.position < b.position;
}

// The length of the prefix that every title shares.
size_t SharedPrefixSize(const std::vector<SortKey>& keys) {
  if (keys.empty()) return 0;
  std::string_view shared = keys.front().title;
  for (const SortKey& key : keys) {
    size_t n = 0;
    while (n < shared.size() && n < key.title.size() && shared[n] == key.title[n]) ++n;
    shared = shared.substr(0, n);
  }
  return shared.size();
}

// The eight bytes of `title` from `offset` as a number whose order is theirs
// as unsigned bytes, a missing byte counting as 0. Among titles that share
// the bytes before `offset`, a smaller number means a smaller title; equal
// numbers decide nothing (a title may hold NUL bytes).
uint64_t BigEndianWordAt(std::string_view title, size_t offset) {
  uint64_t word = 0;
  for (size_t i = 0; i < 8; ++i) {
    size_t at = offset + i;
    word = (word << 8) | (at < title.size() ? static_cast<unsigned char>(title[at]) : 0u);
  }
  return word;
}

}  // namespace

FltSimEntryCache& TheEntryCache() { return the_cache; }

CachedEntry* FltSimEntryCache::find(const std::string& title) {
  auto it = entries_.find(title);
  return it == entries_.end() ? nullptr : &it->second;
}

const CachedEntry* FltSimEntryCache::find(const std::string& title) const {
  auto it = entries_.find(title);
  return it == entries_.end() ? nullptr : &it->second;
}

void FltSimEntryCache::insertIfAbsent(CachedEntry entry) {
  std::string title(entry.title());
  entries_.try_emplace(std::move(title), std::move(entry));
}

void FltSimEntryCache::insertAllIfAbsent(std::vector<CachedEntry> entries) {
  // In title order each insertion lands right after the previous one, where
  // the hint points: no walk down the tree per entry, which on a file of
  // thousands of variations cost a cache miss per level. The order is
  // sorted as (title, position), so of equal titles the first still comes
  // first and is the one kept; a file written by this library is in title
  // order already and is not sorted at all.
  std::vector<SortKey> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order.push_back({entries[i].title(), i, 0});
  if (!std::is_sorted(order.begin(), order.end(), TitleThenPositionLess)) {
    // Titles of one file tend to share their first bytes ("Airline A320
    // ..."): each is compared first by the eight bytes after the prefix
    // they all share, as one number, and only on a tie in full.
    size_t shared = SharedPrefixSize(order);
    for (SortKey& key : order) key.bytes_after_shared = BigEndianWordAt(key.title, shared);
    std::sort(order.begin(), order.end(), [](const SortKey& a, const SortKey& b) {
      if (a.bytes_after_shared != b.bytes_after_shared) {
        return a.bytes_after_shared < b.bytes_after_shared;
      }
      return TitleThenPositionLess(a, b);
    });
  }
  auto hint = entries_.begin();
  for (const auto& [title, i, ignored] : order) {
    std::string key(title);  // before the entry, which holds the viewed text, moves
    hint = std::next(entries_.try_emplace(hint, std::move(key), std::move(entries[i])));
  }
}

void FltSimEntryCache::put(CachedEntry entry) {
  std::string title(entry.title());
  entries_.insert_or_assign(std::move(title), std::move(entry));
}

void FltSimEntryCache::assign(const std::string& title, const FltSimEntry& entry) {
  auto it = entries_.find(title);
  if (it == entries_.end()) return;
  it->second.set_entry(entry);
}

}  // namespace fltsim
