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

#include "profile/profile.h"

namespace fltsim {

// True when the cache stands for the edit's file as the edit holds it now.
bool CacheStandsFor(const profile::Edit& edit);

// Records that the cache stands for the edit's file, as the edit holds it now.
void TieCacheTo(const profile::Edit& edit);

// Records that the cache no longer stands for the edit's file, if it did.
void UntieCacheFrom(const profile::Edit& edit);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_CACHE_ORIGIN_H
