// The operations on a file's variations, as the exports and the command line
// call them.
//
// Each form that takes a path is one edit of the file (profile.h): it reads
// the file once and writes it at most once, and a call that fails leaves the
// file as it was and the cache as it was before it. The forms that take an
// edit are steps inside a caller's edit, which commits it; those that change
// the cache leave its undo to the caller's `undo` (cache_undo.h), made for
// the title they change.
#ifndef FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
#define FLTSIM_ENTRIES_ENTRY_OPERATIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "entries/cache_undo.h"
#include "entries/cached_entry.h"
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim {

// --- Loading (load_entries.cpp) ---------------------------------------------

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

// Makes the cache stand for the file (entry_cache.h): when it does not,
// sets its entries aside in `undo` and fills it from the file. Refuses a file
// whose variation sections share a title.
Status MakeCacheStandFor(const profile::Edit& edit, CacheUndo* undo);

// --- Writing (write_entries.cpp) --------------------------------------------

// Removes every non-empty variation section from the file. Refuses a file
// whose variation sections share a title.
Status DeleteAllFltSimEntries(const char* path);

// Writes every cached entry as a whole section (WriteVariationSections).
// *count is the cache's size.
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

// Rewrites the file's variation sections numbered from fltsim.0 without a
// gap: with the variation titled *zero_title as fltsim.0 when given (its
// ui_variation is not changed), else by the rule above. `undo` is made for
// *zero_title, or any title.
Status RenumberFltSimEntries(profile::Edit& edit, const std::optional<std::string>& zero_title,
                             CacheUndo* undo);

// --- Adding and deleting one (add_delete.cpp) -------------------------------

// Adds `entry`, or replaces the 24 fields of the cached entry of its title,
// then rewrites the file's variation sections from the cache, which first
// comes to stand for the file. Refuses a field with a line break, a title
// that would not read back as given, and a file whose variation sections
// share a title.
Status AddFltSimEntry(const char* path, const FltSimEntry& entry);
Status AddFltSimEntry(profile::Edit& edit, const FltSimEntry& entry, CacheUndo* undo);

// The same for a whole variation, its other lines included (an imported
// block): it replaces the whole cached entry of its title, not only the 24
// fields. Also refuses an other line that holds a line break or would read
// as a header.
Status AddWholeFltSimEntry(profile::Edit& edit, const CachedEntry& entry, CacheUndo* undo);

// Removes the entry of `title` and rewrites the variation sections.
// NoSuchEntry when the file has no such variation (the file is then not
// touched).
Status DeleteFltSimEntry(const char* path, const std::string& title);
Status DeleteFltSimEntry(profile::Edit& edit, const std::string& title, CacheUndo* undo);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
