// Filling the cache from a file.
#include <algorithm>
#include <optional>
#include <utility>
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
  // it was. The sections come in file order; the cache takes them in number
  // order (of two variations with one title, the lower number's is kept).
  std::vector<std::pair<int, CachedEntry>> numbered;
  VariationReader reader;
  profile::VisitSections(path, [&](std::string_view name, std::string_view body) {
    std::optional<int> number = ParseVariationNumber(name);
    if (!number) return;
    CachedEntry cached;
    if (reader.Read(body, &cached)) numbered.emplace_back(*number, std::move(cached));
  });
  auto by_number = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Each name is visited once, so no number comes twice.
  if (!std::is_sorted(numbered.begin(), numbered.end(), by_number)) {
    std::sort(numbered.begin(), numbered.end(), by_number);
  }
  std::vector<CachedEntry> loaded;
  loaded.reserve(numbered.size());
  for (auto& [number, cached] : numbered) loaded.push_back(std::move(cached));
  FltSimEntryCache& cache = TheEntryCache();
  cache.insertAllIfAbsent(std::move(loaded));
  *count = static_cast<int32_t>(cache.size());
  return Status::Ok();
}

}  // namespace fltsim
