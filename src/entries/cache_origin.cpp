#include "entries/cache_origin.h"

#include "entries/entry_cache.h"
#include "platform/file_key.h"
#include "profile/profile.h"

namespace fltsim {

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
  // The fingerprint is left out: changed bytes must not keep the tie, while another file's tie
  // stays.
  if (cache.origin() && cache.origin()->file_key == platform::FileKey(edit.path())) {
    cache.set_origin(std::nullopt);
  }
}

}  // namespace fltsim
