// Each step keeps the core's cache as the step leaves it when it succeeds,
// and puts it back when it fails, as the exports do (entries/cache_undo.h):
// the caller never handles the cache.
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
  if (status.ok()) undo.Keep();
  return status;
}

}  // namespace

Status AddVariation(profile::Edit& edit, const FltSimEntry& entry) {
  return WithCacheUndo(entry.title,
                       [&](CacheUndo* undo) { return AddFltSimEntry(edit, entry, undo); });
}

Status AddWholeVariation(profile::Edit& edit, const CachedEntry& entry) {
  return WithCacheUndo(std::string(entry.title()),
                       [&](CacheUndo* undo) { return AddWholeFltSimEntry(edit, entry, undo); });
}

Status DeleteVariation(profile::Edit& edit, const std::string& title) {
  return WithCacheUndo(title,
                       [&](CacheUndo* undo) { return DeleteFltSimEntry(edit, title, undo); });
}

Status RenumberVariations(profile::Edit& edit, const std::optional<std::string>& zero_title) {
  return WithCacheUndo(zero_title.value_or(std::string()), [&](CacheUndo* undo) {
    return RenumberFltSimEntries(edit, zero_title, undo);
  });
}

}  // namespace fltsim::core_api
