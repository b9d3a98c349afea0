// Livery packages, for the command line's own work on them: the names of a
// layout entry and the JSON kept as written (package/), and the note the
// core leaves when a write stood but its package's layout could not be
// updated (profile/package_failure.h).
#ifndef FLTSIM_CORE_API_PACKAGES_H
#define FLTSIM_CORE_API_PACKAGES_H

#include "package/layout_entry.h"
#include "package/layout_update.h"
#include "profile/package_failure.h"

#endif  // FLTSIM_CORE_API_PACKAGES_H
