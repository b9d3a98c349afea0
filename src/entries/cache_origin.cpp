#include "entries/cache_origin.h"

#include "entries/entry_cache.h"
#include "frame/profile.h"
#include "platform/file_key.h"

namespace fltsim {

bool CacheStandsFor(const char* path) {
  const std::optional<FltSimEntryCache::Origin>& origin = TheEntryCache().origin();
  return origin && origin->file_key == platform::FileKey(path) &&
         origin->fingerprint == profile::ContentFingerprint(path);
}

void TieCacheTo(const char* path) {
  TheEntryCache().set_origin(
      FltSimEntryCache::Origin{platform::FileKey(path), profile::ContentFingerprint(path)});
}

void UntieCacheFrom(const char* path) {
  FltSimEntryCache& cache = TheEntryCache();
  if (cache.origin() && cache.origin()->file_key == platform::FileKey(path)) {
    cache.set_origin(std::nullopt);
  }
}

}  // namespace fltsim
