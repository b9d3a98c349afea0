// A file's variations as the core reads them: the record of 24 fields, the
// cached variation, variation section names and the default marker, and the
// one read of every variation of a file that commands start from.
#ifndef FLTSIM_CORE_API_VARIATIONS_H
#define FLTSIM_CORE_API_VARIATIONS_H

#include <vector>

#include "core_api/basics.h"
#include "entries/cached_entry.h"
#include "entries/entry_fields.h"
#include "entries/entry_record.h"  // ReadVariation, for blocks of pasted text
#include "fltsim.h"
#include "profile/profile.h"

namespace fltsim::core_api {

struct FileVariation {
  int number = 0;     // of its section, fltsim.N
  CachedEntry entry;  // its 24 fields and other lines
};

// Every variation section of the edit's file that has content, in number
// order, as the edit holds the file now: one pass, by the rules by which
// loading fills the cache (nothing enters it). A name held twice counts once,
// for its first section. An entry as the file held it is read again from its
// section each time its fields or other lines are asked for.
std::vector<FileVariation> ReadFileVariations(const profile::Edit& edit);

}  // namespace fltsim::core_api

#endif  // FLTSIM_CORE_API_VARIATIONS_H
