// Livery packages (package/), for the command line's own work on them, and
// the note left when a write stood but its package's layout could not be
// updated (profile::TakePackageFailure).
#ifndef FLTSIM_CORE_API_PACKAGES_H
#define FLTSIM_CORE_API_PACKAGES_H

#include "package/layout.h"
#include "profile/profile.h"

#endif  // FLTSIM_CORE_API_PACKAGES_H
