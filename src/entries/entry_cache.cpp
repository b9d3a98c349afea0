#include "entries/entry_cache.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace fltsim {
namespace {

// Constructed when the library is loaded, destroyed when it is unloaded.
FltSimEntryCache the_cache;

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
  std::vector<std::pair<std::string_view, size_t>> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(entries[i].title(), i);
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  auto hint = entries_.begin();
  for (const auto& [title, i] : order) {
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
