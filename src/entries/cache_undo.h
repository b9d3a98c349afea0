// CacheUndo: puts the cache back as it was when a call that changed it fails.
//
// A call changes at most one title, after filling an empty cache from the
// file; so the undo remembers whether the cache was empty and the entry of
// that one title, not a copy of the whole cache.
#ifndef FLTSIM_ENTRIES_CACHE_UNDO_H
#define FLTSIM_ENTRIES_CACHE_UNDO_H

#include <optional>
#include <string>

#include "entries/entry_cache.h"

namespace fltsim {

class CacheUndo {
 public:
  CacheUndo(FltSimEntryCache& cache, std::string title)
      : cache_(cache), title_(std::move(title)), was_empty_(cache.empty()) {
    if (const CachedEntry* entry = cache.find(title_)) previous_ = *entry;
  }

  // Restores the remembered state unless the call succeeded.
  ~CacheUndo() {
    if (kept_) return;
    if (was_empty_) {
      cache_.clear();
    } else if (previous_) {
      cache_.put(std::move(*previous_));
    } else {
      cache_.erase(title_);
    }
  }

  CacheUndo(const CacheUndo&) = delete;
  CacheUndo& operator=(const CacheUndo&) = delete;

  // The call succeeded: keep the cache as it now is.
  void Keep() { kept_ = true; }

 private:
  FltSimEntryCache& cache_;
  std::string title_;
  bool was_empty_;
  std::optional<CachedEntry> previous_;
  bool kept_ = false;
};

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHE_UNDO_H
