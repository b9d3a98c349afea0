// FltSimEntryCache: every variation the library has seen, ordered by title.
//
// One cache exists per process, constructed empty when the library is loaded
// and destroyed when it is unloaded. It outlives calls: loading only adds
// titles not yet cached, and the writer walks it in title order. Titles
// compare as unsigned bytes, a proper prefix first, with no locale
// (std::string's own order).
//
// It also remembers which file it stands for (origin()). A host may call the
// library for several files, or another program change a file between two
// calls; adding or deleting rewrites every variation of the file from the
// cache, so they trust it only where it stands for that file: filled from it
// or last written to it by the library, the file still holding exactly the
// bytes the library last read or wrote there. Anywhere else they refill it.
//
// Not thread-safe: the host serialises calls.
#ifndef FLTSIM_ENTRIES_ENTRY_CACHE_H
#define FLTSIM_ENTRIES_ENTRY_CACHE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entries/cached_entry.h"
#include "fltsim.h"

namespace fltsim {
namespace profile {
class Edit;
}

class FltSimEntryCache {
 public:
  // Sorted by title, each title once. A vector rather than a tree: a rewrite
  // walks every entry, a load fills thousands at once, and neither then
  // pays a node and a copy of the title per entry. An add inserts one entry
  // in the middle, which moves at most a few hundred kilobytes of handles.
  using Entries = std::vector<CachedEntry>;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The entry whose title equals `title` byte for byte, or null.
  CachedEntry* find(std::string_view title);
  const CachedEntry* find(std::string_view title) const;

  // Adds each of `entries` whose title is not cached yet, in order (so of
  // two with one title the first is kept), at linear cost for entries of a
  // whole file. Returns whether two of `entries` shared a title.
  bool insertAllIfAbsent(std::vector<CachedEntry> entries);

  // Adds `entry`, or replaces the entry cached under its title.
  void put(CachedEntry entry);
  void erase(std::string_view title);

  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

  // For a rewrite, which moves each entry into the file it writes
  // (CachedEntry::LayOutAndMove): titles and order stay.
  Entries& entries() { return entries_; }

  // The file whose variations the cache holds: its key (platform/file_key.h)
  // and its bytes as the library last read or wrote them there (which the
  // cache's entries point into as a rule, so that keeping them costs
  // nothing), or where the profile holds no text (win32) their digest.
  // None when the cache holds no one file's variations as they are.
  struct Origin {
    std::string file_key;
    std::shared_ptr<const std::string> bytes;
    uint64_t fingerprint = 0;  // when `bytes` is null
  };
  const std::optional<Origin>& origin() const { return origin_; }
  void set_origin(std::optional<Origin> origin) { origin_ = std::move(origin); }

  // Only for refilling the cache from a file and for undoing a failed call
  // (cache_undo.h).
  Entries TakeEntries() { return std::exchange(entries_, Entries()); }
  void RestoreEntries(Entries entries) { entries_ = std::move(entries); }
  // Forgets every entry and the origin, as a newly loaded library has none.
  void clear() {
    entries_ = Entries();
    origin_.reset();
  }

 private:
  Entries entries_;
  std::optional<Origin> origin_;
};

// The process-wide cache.
FltSimEntryCache& TheEntryCache();

// True when the cache stands for the edit's file as the edit holds it now.
bool CacheStandsFor(const profile::Edit& edit);
// Records that the cache stands for the edit's file, as the edit holds it now.
void TieCacheTo(const profile::Edit& edit);
// Records that the cache no longer stands for the edit's file, if it did.
void UntieCacheFrom(const profile::Edit& edit);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_CACHE_H
