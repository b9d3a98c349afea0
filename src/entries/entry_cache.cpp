#include "entries/entry_cache.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_key.h"
#include "profile/profile.h"

namespace fltsim {
namespace {

// Constructed when the library is loaded, destroyed when it is unloaded.
FltSimEntryCache the_cache;

struct SortKey {
  std::string_view title;
  size_t position;
};

// An object, not a function: std::sort then inlines it.
constexpr auto kTitleThenPositionLess = [](const SortKey& a, const SortKey& b) {
  if (int order = a.title.compare(b.title); order != 0) return order < 0;
  return a.position < b.position;
};

// Puts *entries in the order of *order (slot k takes the entry at
// (*order)[k].position), keeping the first of each title; true when two
// shared one. Each entry moves once, along its cycle of the order (a slot
// filled is marked by its own position), so that no second array of them
// is held.
bool PutInOrder(std::vector<CachedEntry>* held_entries, std::vector<SortKey>* order) {
  std::vector<CachedEntry>& entries = *held_entries;
  std::vector<SortKey>& slots = *order;
  bool shared_title = false;
  for (size_t k = 1; k < slots.size(); ++k) {
    if (slots[k].title == slots[k - 1].title) shared_title = true;
  }
  for (size_t k = 0; k < slots.size(); ++k) {
    if (slots[k].position == k) continue;
    CachedEntry held = std::move(entries[k]);
    size_t slot = k;
    while (slots[slot].position != k) {
      const size_t from = slots[slot].position;
      entries[slot] = std::move(entries[from]);
      slots[slot].position = slot;
      slot = from;
    }
    entries[slot] = std::move(held);
    slots[slot].position = slot;
  }
  // Of equal titles, now side by side, the first (the lowest position) stays.
  if (shared_title) {
    auto same_title = [](const CachedEntry& a, const CachedEntry& b) {
      return a.title() == b.title();
    };
    entries.erase(std::unique(entries.begin(), entries.end(), same_title), entries.end());
  }
  return shared_title;
}

// The first of `entries` whose title is not less than `title`.
template <typename Entries>
auto LowerBound(Entries& entries, std::string_view title) {
  return std::lower_bound(
      entries.begin(), entries.end(), title,
      [](const CachedEntry& entry, std::string_view t) { return entry.title() < t; });
}

template <typename Entries>
auto Find(Entries& entries, std::string_view title) {
  auto it = LowerBound(entries, title);
  return it != entries.end() && it->title() == title ? &*it : nullptr;
}

}  // namespace

FltSimEntryCache& TheEntryCache() { return the_cache; }

CachedEntry* FltSimEntryCache::find(std::string_view title) { return Find(entries_, title); }

const CachedEntry* FltSimEntryCache::find(std::string_view title) const {
  return Find(entries_, title);
}

bool FltSimEntryCache::insertAllIfAbsent(std::vector<CachedEntry> entries) {
  // The new entries in (title, position) order, so that of equal titles the
  // first comes first and is the one kept; a file written by this library is
  // in title order already and is not sorted at all.
  std::vector<SortKey> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order.push_back({entries[i].title(), i});
  // A file this library wrote is in title order after its fltsim.0 (the
  // default livery): that one is moved into its place, nothing sorted.
  auto after_first = order.begin() + (order.empty() ? 0 : 1);
  if (!std::is_sorted(after_first, order.end(), kTitleThenPositionLess)) {
    std::sort(order.begin(), order.end(), kTitleThenPositionLess);
  } else if (!order.empty()) {
    auto place = std::lower_bound(after_first, order.end(), order.front(), kTitleThenPositionLess);
    std::rotate(order.begin(), after_first, place);
  }
  // In order, the first of each title kept, where they lie.
  const bool shared_title = PutInOrder(&entries, &order);
  if (entries_.empty()) {
    // Nothing is cached: the entries become the cache, with one spare place,
    // as a merge leaves it.
    entries.reserve(entries.size() + 1);
    entries_ = std::move(entries);
    return shared_title;
  }
  // Merged with what is cached: a title cached already keeps its entry.
  // One spare place: an add usually follows, and a full vector would
  // double for its one entry, the old and the new array both held.
  Entries merged;
  merged.reserve(entries_.size() + entries.size() + 1);
  auto cached = entries_.begin();
  for (CachedEntry& entry : entries) {
    while (cached != entries_.end() && cached->title() < entry.title()) {
      merged.push_back(std::move(*cached++));
    }
    if (cached == entries_.end() || cached->title() != entry.title()) {
      merged.push_back(std::move(entry));
    }
  }
  while (cached != entries_.end()) merged.push_back(std::move(*cached++));
  entries_ = std::move(merged);
  return shared_title;
}

void FltSimEntryCache::erase(std::string_view title) {
  auto it = LowerBound(entries_, title);
  if (it != entries_.end() && it->title() == title) entries_.erase(it);
}

void FltSimEntryCache::put(CachedEntry entry) {
  auto it = LowerBound(entries_, entry.title());
  if (it != entries_.end() && it->title() == entry.title()) {
    *it = std::move(entry);
  } else {
    entries_.insert(it, std::move(entry));
  }
}

bool CacheStandsFor(const profile::Edit& edit) {
  const std::optional<FltSimEntryCache::Origin>& origin = TheEntryCache().origin();
  if (!origin || origin->file_key != platform::FileKey(edit.path())) return false;
  if (!origin->bytes) return origin->fingerprint == profile::ContentFingerprint(edit);
  // The bytes themselves: comparing them costs less than digesting them.
  std::shared_ptr<const std::string> now = profile::CurrentText(edit);
  return now && (now == origin->bytes || *now == *origin->bytes);
}

void TieCacheTo(const profile::Edit& edit) {
  FltSimEntryCache::Origin origin{platform::FileKey(edit.path()), profile::CurrentText(edit)};
  if (!origin.bytes) origin.fingerprint = profile::ContentFingerprint(edit);
  TheEntryCache().set_origin(std::move(origin));
}

void UntieCacheFrom(const profile::Edit& edit) {
  FltSimEntryCache& cache = TheEntryCache();
  if (cache.origin() && cache.origin()->file_key == platform::FileKey(edit.path())) {
    cache.set_origin(std::nullopt);
  }
}

}  // namespace fltsim
