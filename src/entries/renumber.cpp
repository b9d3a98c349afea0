// Renumbering a file's variations from fltsim.0, as a step of one edit.
#include "entries/renumber.h"

#include "entries/cache_origin.h"
#include "entries/write_entries.h"
#include "entries/load_entries.h"

namespace fltsim {

Status RenumberFltSimEntries(profile::Edit& edit, const std::optional<std::string>& zero_title,
                             CacheUndo* undo) {
  // The cache is filled from the file as it is now, so a rewrite of it
  // holds the file's variations, gaps and all, and no other file's.
  if (Status stands = MakeCacheStandFor(edit, undo); !stands.ok()) return stands;
  if (zero_title && TheEntryCache().find(*zero_title) == nullptr) {
    return Status::NoSuchEntry("no variation titled \"" + *zero_title + "\"");
  }
  std::optional<std::string> previous_default = DefaultVariationTitle(edit);
  if (Status removed = RemoveVariationSections(edit); !removed.ok()) return removed;
  if (zero_title) return WriteVariationSectionsFrom(edit, *zero_title);
  return WriteVariationSections(edit, previous_default);
}

}  // namespace fltsim
