/*
 * Ties the shared entry cache to a file by key and content fingerprint, both of which must match.
 */
#include "entries/cache_origin.h"

#include "entries/entry_cache.h"
#include "profile/profile.h"
#include "platform/file_key.h"

namespace fltsim {

bool CacheStandsFor(const profile::Edit& edit) {
  const std::optional<FltSimEntryCache::Origin>& origin = TheEntryCache().origin();
  // The key is compared first, so another file's content is never fingerprinted here.
  return origin && origin->file_key == platform::FileKey(edit.path()) &&
         origin->fingerprint == profile::ContentFingerprint(edit);
}

void TieCacheTo(const profile::Edit& edit) {
  TheEntryCache().set_origin(
      FltSimEntryCache::Origin{platform::FileKey(edit.path()), profile::ContentFingerprint(edit)});
}

void UntieCacheFrom(const profile::Edit& edit) {
  FltSimEntryCache& cache = TheEntryCache();
  // The fingerprint is left out: changed bytes must not keep the tie, while another file's tie
  // stays.
  if (cache.origin() && cache.origin()->file_key == platform::FileKey(edit.path())) {
    cache.set_origin(std::nullopt);
  }
}

}  // namespace fltsim
