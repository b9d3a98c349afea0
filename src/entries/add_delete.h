// Adding one variation and deleting one.
// Each form that takes a path is one edit of the file (profile.h): it reads
// the file once and writes it at most once, and a call that fails leaves
// the file as it was and the cache as it was before it. The forms that take
// an edit are steps inside a caller's edit, which commits it.
#ifndef FLTSIM_ENTRIES_ADD_DELETE_H
#define FLTSIM_ENTRIES_ADD_DELETE_H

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

// Adds `entry`, or replaces the 24 fields of the cached entry of its title,
// then rewrites the file's variation sections from the cache, which first
// comes to stand for the file (cache_origin.h). Refuses a field with a line
// break, a title that would not read back as given, and a file whose
// variation sections share a title. The edit form leaves the cache's undo
// to the caller's `undo`, made for entry.title.
Status AddFltSimEntry(const char* path, const FltSimEntry& entry);
Status AddFltSimEntry(profile::Edit& edit, const FltSimEntry& entry, CacheUndo* undo);

// The same for a whole variation, its other lines included (an imported
// block): it replaces the whole cached entry of its title, not only the 24
// fields. Also refuses an other line that holds a line break or would read
// as a header. A step inside the caller's edit, as above.
Status AddWholeFltSimEntry(profile::Edit& edit, const CachedEntry& entry, CacheUndo* undo);

// Removes the entry of `title` and rewrites the variation sections. NoSuchEntry
// when the file has no such variation (the file is then not touched). The
// edit form, like AddFltSimEntry's, leaves the undo to the caller's `undo`.
Status DeleteFltSimEntry(const char* path, const std::string& title);
Status DeleteFltSimEntry(profile::Edit& edit, const std::string& title, CacheUndo* undo);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ADD_DELETE_H
