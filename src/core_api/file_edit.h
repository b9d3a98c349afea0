// One edit of a configuration file, and the changes the command line makes
// in it. A command opens one profile::Edit (one read, under the file's lock),
// reads the variations from it (core_api/variations.h), makes its changes as
// steps of the edit and commits it: one write, or none. The steps are the
// exports' own: set and rename are profile::WriteString; add, delete and
// renumber (below) rewrite the variation sections from the core's cache,
// kept when the step succeeds and put back when it fails, as the exports do;
// replace is substitution/value_substitution.h.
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

// Adds `entry`, or replaces the 24 fields of the variation of its title (its
// other lines stay): AddFltSimEntry.
Status AddVariation(profile::Edit& edit, const FltSimEntry& entry);

// Adds or replaces a whole variation, its other lines included.
Status AddWholeVariation(profile::Edit& edit, const CachedEntry& entry);

// Removes the variation of `title`; NoSuchEntry, changing nothing, when
// there is none.
Status DeleteVariation(profile::Edit& edit, const std::string& title);

// Numbers the variation sections anew from fltsim.0, with the variation of
// *zero_title first when given.
Status RenumberVariations(profile::Edit& edit, const std::optional<std::string>& zero_title);

}  // namespace fltsim::core_api

#endif  // FLTSIM_CORE_API_FILE_EDIT_H
