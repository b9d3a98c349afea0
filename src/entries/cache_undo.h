// CacheUndo: puts the cache back as it was when a call that changed it fails.
//
// A call changes at most one title, after filling the cache from the file;
// so the undo remembers the cache's origin and the entry of that one title,
// and, only when the call refills the cache, the entries it set aside. It
// never copies the whole cache.
#ifndef FLTSIM_ENTRIES_CACHE_UNDO_H
#define FLTSIM_ENTRIES_CACHE_UNDO_H

#include <optional>
#include <string>

#include "entries/entry_cache.h"

namespace fltsim {

class CacheUndo {
 public:
  CacheUndo(FltSimEntryCache& cache, std::string title)
      : cache_(cache),
        title_(std::move(title)),
        was_empty_(cache.empty()),
        origin_(cache.origin()) {
    // A copy of its own: one that shared the file's text would keep that
    // text alive after a rewrite has moved the cache into the new one.
    if (const CachedEntry* entry = cache.find(title_)) {
      previous_ = CachedEntry(entry->values(), entry->other_lines());
    }
  }

  // Restores the remembered state unless the call succeeded.
  ~CacheUndo() {
    if (kept_) return;
    if (set_aside_) {
      cache_.RestoreEntries(std::move(*set_aside_));
    } else if (was_empty_) {
      cache_.clear();
    } else if (previous_) {
      cache_.put(std::move(*previous_));
    } else {
      cache_.erase(title_);
    }
    cache_.set_origin(std::move(origin_));
  }

  CacheUndo(const CacheUndo&) = delete;
  CacheUndo& operator=(const CacheUndo&) = delete;

  // Empties the cache to refill it, keeping its entries for a failure.
  void EmptyForRefill() {
    if (!set_aside_) set_aside_ = cache_.TakeEntries();
    cache_.set_origin(std::nullopt);
  }

  // The call succeeded: keep the cache as it now is.
  void Keep() { kept_ = true; }

 private:
  FltSimEntryCache& cache_;
  std::string title_;
  bool was_empty_;
  std::optional<FltSimEntryCache::Origin> origin_;
  std::optional<CachedEntry> previous_;
  std::optional<FltSimEntryCache::Entries> set_aside_;
  bool kept_ = false;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHE_UNDO_H
