// The steps that adding, deleting and removing every variation share, each
// run inside the calling operation's edit of the file.
#ifndef FLTSIM_ENTRIES_VARIATION_REWRITE_H
#define FLTSIM_ENTRIES_VARIATION_REWRITE_H

#include <optional>
#include <string>
#include <string_view>

#include "entries/cache_undo.h"
#include "base/status.h"
#include "profile/profile.h"

namespace fltsim {

// Refuses a file in which two variation sections share a title: a rewrite
// from the cache, which holds one entry per title, would drop one of them.
// The reason names the sections.
Status RefuseSharedTitles(const profile::Edit& edit);

// Makes the cache stand for the file (cache_origin.h): when it does not,
// sets its entries aside in `undo` and fills it from the file. Refuses a file
// whose variation sections share a title.
Status MakeCacheStandFor(const profile::Edit& edit, CacheUndo* undo);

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

#endif  // FLTSIM_ENTRIES_VARIATION_REWRITE_H
