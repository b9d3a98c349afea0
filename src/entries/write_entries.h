// Writing the cache's variations into the file, and removing them all.
// Each form that takes a path is one edit of the file (profile.h): it reads
// the file once and writes it at most once, and a call that fails leaves
// the file as it was and the cache as it was before it. The forms that take
// an edit are steps inside a caller's edit, which commits it.
#ifndef FLTSIM_ENTRIES_WRITE_ENTRIES_H
#define FLTSIM_ENTRIES_WRITE_ENTRIES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "entries/cache_undo.h"
#include "entries/entry_cache.h"
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim {

// Removes every non-empty variation section from the file. Refuses a file
// whose variation sections share a title.
Status DeleteAllFltSimEntries(const char* path);

// Writes every cached entry as a whole section, numbered from fltsim.0
// without a gap (WriteVariationSections). *count is the cache's size.
Status SaveAllFltSimEntries(const char* path, int32_t* count);

// The title of the file's [fltsim.0] when that section has content: the
// aircraft's default livery, which keeps that number when the file is
// rewritten.
std::optional<std::string> DefaultVariationTitle(const profile::Edit& edit);

// Removes every non-empty variation section. Refuses, changing nothing, a
// file that holds a variation section's name twice.
Status RemoveVariationSections(profile::Edit& edit);

// Writes every cached entry as a section, numbered from fltsim.0 with no
// gap: fltsim.0 is the first default-marked entry, else the cached entry of
// `previous_default` (the file's own fltsim.0 before the call), else the
// first entry; the others follow in title order.
Status WriteVariationSections(profile::Edit& edit,
                              const std::optional<std::string>& previous_default);

// The same with the cached entry of `zero_title` (which must be cached) as
// fltsim.0, whatever the rule would choose.
Status WriteVariationSectionsFrom(profile::Edit& edit, std::string_view zero_title);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_WRITE_ENTRIES_H
