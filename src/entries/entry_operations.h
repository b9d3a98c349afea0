// The operations on a file's variations, as the exports and the command line
// call them. Each is one edit of the file (frame/profile.h): it reads the file
// once and writes it at most once, at the end of the outermost call. A call
// that fails leaves the file as it was and the cache as it was before it.
#ifndef FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
#define FLTSIM_ENTRIES_ENTRY_OPERATIONS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "entries/entry_cache.h"
#include "fltsim.h"
#include "frame/status.h"

namespace fltsim {

// Reads every non-empty variation section into the cache; a title seen twice
// keeps its lowest-numbered section, and titles already cached keep their
// values. *count is the cache's size afterwards.
Status LoadAllFltSimEntries(const char* path, int32_t* count);

// Removes every non-empty variation section from the file.
Status DeleteAllFltSimEntries(const char* path);

// Writes every cached entry as a whole section, in title order: the first
// default variation as fltsim.0, all others as fltsim.1, fltsim.2, ...
// *count is the cache's size.
Status SaveAllFltSimEntries(const char* path, int32_t* count);

// Adds `entry`, or replaces the 24 fields of the cached entry of its title,
// then rewrites the file's variation sections from the cache.
Status AddFltSimEntry(const char* path, const FltSimEntry& entry);

// Removes the entry of `title` and rewrites the variation sections. NotFound
// when the title is not cached (the file is then not touched).
Status DeleteFltSimEntry(const char* path, const std::string& title);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_ENTRY_OPERATIONS_H
