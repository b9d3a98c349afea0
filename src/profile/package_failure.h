// Why the last write of an edit left its file's package
// layout untrue (package/written_file.h). The write itself stands, so the
// operation that made it succeeds; its host reads this to say so: the
// exports through the thread's last-error code, the command line in its
// message.
#ifndef FLTSIM_PROFILE_PACKAGE_FAILURE_H
#define FLTSIM_PROFILE_PACKAGE_FAILURE_H

#include "base/status.h"

namespace fltsim::profile {

// The failure noted since the last call, and Ok from then on. Ok when every
// write since updated its package (or lay in none).
Status TakePackageFailure() noexcept;

// For Edit: notes the outcome of a package update (an Ok note keeps an
// earlier failure).
void NotePackageUpdate(Status status) noexcept;

}  // namespace fltsim::profile

#endif  // FLTSIM_PROFILE_PACKAGE_FAILURE_H
