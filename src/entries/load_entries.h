// Reading a file's variations into the cache, and making the cache stand
// for the file.
// Each form that takes a path is one edit of the file (profile.h): it reads
// the file once and writes it at most once, and a call that fails leaves
// the file as it was and the cache as it was before it. The forms that take
// an edit are steps inside a caller's edit, which commits it.
#ifndef FLTSIM_ENTRIES_LOAD_ENTRIES_H
#define FLTSIM_ENTRIES_LOAD_ENTRIES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "entries/cache_undo.h"
#include "entries/entry_cache.h"
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim {

// Every non-empty variation section of the file, in number order, read in
// one pass as loading reads them (nothing enters the cache); *numbers, when
// given, their section numbers. A name the file holds twice counts once, for
// its first section, as every lookup finds it.
std::vector<CachedEntry> ReadNumberedVariations(const profile::Edit& edit,
                                                std::vector<int>* numbers);

// Reads every non-empty variation section into the cache; a title seen twice
// keeps its lowest-numbered section, and titles already cached keep their
// values. *count is the cache's size afterwards.
Status LoadAllFltSimEntries(const char* path, int32_t* count);
Status LoadAllFltSimEntries(const profile::Edit& edit, int32_t* count);

// Refuses a file in which two variation sections share a title: a rewrite
// from the cache, which holds one entry per title, would drop one of them.
// The reason names the sections.
Status RefuseSharedTitles(const profile::Edit& edit);

// Makes the cache stand for the file (cache_origin.h): when it does not,
// sets its entries aside in `undo` and fills it from the file. Refuses a file
// whose variation sections share a title.
Status MakeCacheStandFor(const profile::Edit& edit, CacheUndo* undo);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_LOAD_ENTRIES_H
