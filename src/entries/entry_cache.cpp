#include "entries/entry_cache.h"

#include <utility>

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
