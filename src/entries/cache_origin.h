// Which file the entry cache stands for.
//
// The cache outlives calls, and a host may call the library for several
// files, or another program may change a file between two calls. Adding or
// deleting rewrites every variation of the file from the cache, so they
// trust it only where it stands for that file: filled from it or last
// written to it by the library, with the file still holding exactly the bytes
// the library last read or wrote there. Anywhere else they refill it first.
#ifndef FLTSIM_ENTRIES_CACHE_ORIGIN_H
#define FLTSIM_ENTRIES_CACHE_ORIGIN_H

namespace fltsim {

// True when the cache stands for `path` as the open edit holds it now.
bool CacheStandsFor(const char* path);

// Records that the cache stands for `path`, as the open edit holds it now.
void TieCacheTo(const char* path);

// Records that the cache no longer stands for `path`, if it did.
void UntieCacheFrom(const char* path);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHE_ORIGIN_H
