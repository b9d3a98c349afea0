// Why a write's package layout was left untrue (package/written_file.h).
// The write stands, so its operation succeeds; the host reads this to say
// so: the exports through the last-error code, the command line in its
// message. Noted by Edit::Commit (edit.cpp).
#ifndef FLTSIM_PROFILE_PACKAGE_FAILURE_H
#define FLTSIM_PROFILE_PACKAGE_FAILURE_H

#include "base/status.h"

namespace fltsim::profile {

// The failure noted since the last call, if any, and Ok from then on.
Status TakePackageFailure() noexcept;

}  // namespace fltsim::profile

#endif  // FLTSIM_PROFILE_PACKAGE_FAILURE_H
