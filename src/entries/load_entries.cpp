// Filling the cache from a file.
#include <vector>

#include "entries/entry_operations.h"
#include "entries/entry_record.h"
#include "entries/variation_sections.h"
#include "frame/config_file.h"
#include "frame/profile.h"

namespace fltsim {

Status LoadAllFltSimEntries(const char* path, int32_t* count) {
  *count = 0;
  if (Status prepared = PrepareForReading(path); !prepared.ok()) return prepared;
  profile::Edit edit(path);
  if (!edit.status().ok()) return edit.status();

  // Read everything first, so that a failure part-way leaves the cache as
  // it was.
  std::vector<CachedEntry> loaded;
  for (int number : ListVariationNumbers(path)) {
    CachedEntry cached;
    if (LoadVariationSection(path, VariationSectionName(number), &cached)) {
      loaded.push_back(std::move(cached));
    }
  }
  FltSimEntryCache& cache = TheEntryCache();
  cache.insertAllIfAbsent(std::move(loaded));
  *count = static_cast<int32_t>(cache.size());
  return Status::Ok();
}

}  // namespace fltsim
