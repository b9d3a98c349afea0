// Filling the cache from a file.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "entries/entry_cache.h"
#include "entries/entry_fields.h"
#include "entries/entry_operations.h"
#include "entries/entry_record.h"
#include "profile/profile.h"

namespace fltsim {

std::vector<CachedEntry> ReadNumberedVariations(const profile::Edit& edit,
                                                std::vector<int>* numbers) {
  std::vector<CachedEntry> entries;
  std::vector<int> found;
  // A body as the file held it is read in place, and its entry shares the
  // file's text; one that the edit changed is copied.
  std::shared_ptr<const std::string> file_text = profile::SharedFileText(edit);
  // Room for every section, counted first, and one place more (an add
  // follows most loads): grown by doubling, the arrays would leave their
  // earlier copies behind in the heap, resident up to the rewrite's peak.
  size_t sections = 0;
  profile::VisitSections(edit, [&sections](std::string_view, std::string_view) { ++sections; });
  entries.reserve(sections + 1);
  found.reserve(sections);
  profile::VisitSections(edit, [&](std::string_view name, std::string_view body) {
    std::optional<int> number = ParseVariationNumber(name);
    if (!number) return;
    std::optional<CachedEntry> entry = ReadVariation(body, file_text);
    if (!entry) return;
    entries.push_back(std::move(*entry));
    found.push_back(*number);
  });
  // Each name is visited once, so no number comes twice. Files are nearly
  // always in number order already: only the others are reordered.
  if (!std::is_sorted(found.begin(), found.end())) {
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return found[a] < found[b]; });
    std::vector<CachedEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
    std::sort(found.begin(), found.end());
  }
  if (numbers != nullptr) *numbers = std::move(found);
  return entries;
}

Status RefuseSharedTitles(const profile::Edit& edit) {
  std::map<std::string_view, std::vector<int>> numbers_by_title;
  std::vector<int> section_numbers;
  std::vector<CachedEntry> entries = ReadNumberedVariations(edit, &section_numbers);
  for (size_t i = 0; i < entries.size(); ++i) {
    numbers_by_title[entries[i].title()].push_back(section_numbers[i]);
  }
  for (const auto& [title, numbers] : numbers_by_title) {
    if (numbers.size() < 2) continue;
    std::string sections;
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0) sections += i + 1 == numbers.size() ? " and " : ", ";
      sections += "[" + VariationSectionName(numbers[i]) + "]";
    }
    return Status::RefusedFile(sections + " share the title \"" + std::string(title) +
                               "\", and a rewrite would keep only one of them: give each its own "
                               "title (or remove one) in a text editor first");
  }
  return Status::Ok();
}

Status MakeCacheStandFor(const profile::Edit& edit, CacheUndo* undo) {
  FltSimEntryCache& cache = TheEntryCache();
  if (!cache.empty() && CacheStandsFor(edit)) return Status::Ok();
  undo->EmptyForRefill();
  // Of a title held twice the lower number's is kept: refused, below.
  if (cache.insertAllIfAbsent(ReadNumberedVariations(edit, nullptr))) {
    return RefuseSharedTitles(edit);
  }
  return Status::Ok();
}

Status LoadAllFltSimEntries(const char* path, int32_t* count) {
  *count = 0;
  profile::Edit edit(path, profile::Checks::kOpenable);
  if (!edit.status().ok()) return edit.status();
  return LoadAllFltSimEntries(edit, count);
}

Status LoadAllFltSimEntries(const profile::Edit& edit, int32_t* count) {
  *count = 0;
  // Read in full before the cache changes, so that a failure part-way leaves
  // it as it was. Loading only adds titles; the cache goes on standing for
  // the file only when it did before (or was empty) and took every section.
  FltSimEntryCache& cache = TheEntryCache();
  bool stood_for_file = cache.empty() || CacheStandsFor(edit);
  bool shared_title = cache.insertAllIfAbsent(ReadNumberedVariations(edit, nullptr));
  if (stood_for_file && !shared_title) {
    TieCacheTo(edit);
  } else {
    cache.set_origin(std::nullopt);
  }
  *count = static_cast<int32_t>(cache.size());
  return Status::Ok();
}

}  // namespace fltsim
