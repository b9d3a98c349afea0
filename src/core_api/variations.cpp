/*
 * Joins the section numbers and the variations, read as two parallel lists, into one list of
 * records.
 */
#include "core_api/variations.h"

#include <utility>

#include "entries/entry_operations.h"

namespace fltsim::core_api {

std::vector<FileVariation> ReadFileVariations(const profile::Edit& edit) {
  std::vector<int> numbers;
  std::vector<CachedEntry> entries = ReadNumberedVariations(edit, &numbers);
  std::vector<FileVariation> variations;
  variations.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // numbers[i] must belong to entries[i]; the entry is moved out, so entries is spent
    // afterwards.
    variations.push_back({numbers[i], std::move(entries[i])});
  }
  return variations;
}

}  // namespace fltsim::core_api
