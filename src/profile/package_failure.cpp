#include "profile/package_failure.h"

#include <utility>

namespace fltsim::profile {
namespace {

// One for the process, like the cache of variations: calls never run at the
// same time. (Not thread_local: a thread-local object with a destructor
// would keep the shared library from being unloaded.)
Status noted_failure;

}  // namespace

Status TakePackageFailure() noexcept { return std::exchange(noted_failure, Status::Ok()); }

void NotePackageUpdate(Status status) noexcept {
  if (!status.ok()) noted_failure = std::move(status);
}

}  // namespace fltsim::profile
