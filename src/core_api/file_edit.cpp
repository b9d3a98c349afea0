/*
 * Runs each change as a step of the caller's open edit, with an undo guarding the shared variation
 * cache. Nothing here commits, so a kept cache can be ahead of the file until the caller does.
 */
#include "core_api/file_edit.h"

#include "entries/cache_undo.h"
#include "entries/entry_cache.h"
#include "entries/entry_operations.h"

namespace fltsim::core_api {
namespace {

// Runs `step` with an undo of the cache made for `title`, kept on success.
template <typename Step>
Status WithCacheUndo(const std::string& title, Step step) {
  CacheUndo undo(TheEntryCache(), title);
  Status status = step(&undo);
  // A failed step may have called Keep itself: deleting an unknown title returns NoSuchEntry, yet
  // the cache stays as filled from the file.
  if (status.ok()) undo.Keep();
  return status;
}

}  // namespace

Status AddVariation(profile::Edit& edit, const FltSimEntry& entry) {
  return WithCacheUndo(entry.title, [&](CacheUndo* u) { return AddFltSimEntry(edit, entry, u); });
}

Status AddWholeVariation(profile::Edit& edit, const CachedEntry& entry) {
  return WithCacheUndo(std::string(entry.title()),
                       [&](CacheUndo* u) { return AddWholeFltSimEntry(edit, entry, u); });
}

Status DeleteVariation(profile::Edit& edit, const std::string& title) {
  return WithCacheUndo(title, [&](CacheUndo* u) { return DeleteFltSimEntry(edit, title, u); });
}

Status RenumberVariations(profile::Edit& edit, const std::optional<std::string>& zero_title) {
  // Without a zero_title the undo is made for an empty title.
  return WithCacheUndo(zero_title.value_or(std::string()),
                       [&](CacheUndo* u) { return RenumberFltSimEntries(edit, zero_title, u); });
}

}  // namespace fltsim::core_api
