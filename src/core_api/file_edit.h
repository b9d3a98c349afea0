// One edit of a configuration file, and the changes the command line makes
// through it.
//
// A command opens one profile::Edit (it reads the file once, under the
// file's lock), reads the variations from it (core_api/variations.h),
// makes its changes as steps of the edit, and commits it: one write, or none
// when nothing changed. The steps below are the exports' own, run inside
// the caller's edit; the caller commits.
//
// - set and rename: profile::WriteString, a value set in place;
// - add, delete, renumber: below, each a rewrite of the variation sections
//   from the core's cache, which comes to stand for the file first;
// - replace: ReplaceIniItem and ReplaceIniItemInAllSections
//   (substitution/value_substitution.h).
#ifndef FLTSIM_CORE_API_FILE_EDIT_H
#define FLTSIM_CORE_API_FILE_EDIT_H

#include <optional>
#include <string>

#include "core_api/basics.h"
#include "entries/cached_entry.h"
#include "fltsim.h"
#include "profile/profile.h"
#include "substitution/value_substitution.h"

namespace fltsim::core_api {

// Adds `entry`, or replaces the 24 fields of the variation of its title
// (its other lines stay), and rewrites the variation sections
// (AddFltSimEntry).
Status AddVariation(profile::Edit& edit, const FltSimEntry& entry);

// The same for a whole variation, its other lines included: it replaces the
// whole variation of its title (AddWholeFltSimEntry).
Status AddWholeVariation(profile::Edit& edit, const CachedEntry& entry);

// Removes the variation of `title` and rewrites the variation sections;
// NoSuchEntry, changing nothing, when there is none (DeleteFltSimEntry).
Status DeleteVariation(profile::Edit& edit, const std::string& title);

// Numbers the variation sections anew from fltsim.0, with the variation of
// *zero_title first when given (RenumberFltSimEntries).
Status RenumberVariations(profile::Edit& edit, const std::optional<std::string>& zero_title);

}  // namespace fltsim::core_api

#endif  // FLTSIM_CORE_API_FILE_EDIT_H
