// The boundary between the host and the core: every export runs its body
// through Guarded, so that no exception (memory exhaustion included) ever
// reaches the host, and every export leaves the thread's last-error code
// (frame/last_error.h) saying how it ended, 0 on success, unless the file
// it wrote lies in a livery package whose layout.json could not be updated:
// then the call still gives its success result, the file being written,
// and the code names why the layout was not (profile/package_failure.h).
#ifndef FLTSIM_FRAME_EXPORT_GUARD_H
#define FLTSIM_FRAME_EXPORT_GUARD_H

#include <new>
#include <stdexcept>

#include "base/status.h"
#include "frame/last_error.h"
#include "profile/package_failure.h"

namespace fltsim {

// An argument the export needs is a null pointer.
inline Status NullArgument() { return Status::Invalid("a required argument is null"); }

// Runs `body`, which returns the core's Status and, when it succeeds, may
// store the export's result in *result (which starts as `success`). A
// failed Status or an exception gives `failure`. The last-error code is set
// last of all, after every destructor of the body has run, since those may
// call the system and change it.
template <typename Result, typename Body>
Result Guarded(Result success, Result failure, Body&& body) noexcept {
  Result result = success;
  Status::Code code = Status::Code::kOk;
  Fault fault = Fault::kNone;
  (void)profile::TakePackageFailure();  // an earlier call's is not this one's
  try {
    code = body(&result).code();
  } catch (const std::bad_alloc&) {
    fault = Fault::kOutOfMemory;
  } catch (const std::length_error&) {
    fault = Fault::kOutOfMemory;  // a text longer than a string can hold
  } catch (...) {
    fault = Fault::kInternalError;
  }
  Status package = profile::TakePackageFailure();
  if (code != Status::Code::kOk || fault != Fault::kNone) {
    result = failure;
  } else if (!package.ok()) {
    code = package.code();
  }
  SetThreadLastError(LastErrorCode(code, fault));
  return result;
}

}  // namespace fltsim

#endif  // FLTSIM_FRAME_EXPORT_GUARD_H
