// Numbering the variation sections anew.
#ifndef FLTSIM_ENTRIES_RENUMBER_H
#define FLTSIM_ENTRIES_RENUMBER_H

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

// Rewrites the file's variation sections numbered from fltsim.0 without a
// gap: with the variation titled *zero_title as fltsim.0 when given (its
// ui_variation is not changed), else by the usual rule. A step inside the
// caller's edit; `undo` is made for *zero_title, or any title.
Status RenumberFltSimEntries(profile::Edit& edit, const std::optional<std::string>& zero_title,
                             CacheUndo* undo);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_RENUMBER_H
