// The one table from an export's outcome to the system's error code. Both
// columns stand side by side so that the two platforms cannot drift apart;
// each build compiles its own column.
#include "frame/last_error.h"

#if defined(_WIN32)
#include <windows.h>
// The unused argument is dropped by the preprocessor, so a build never needs the other platform's
// error names to exist.
#define FLTSIM_SYSTEM_CODE(windows, posix) (windows)
#else
#include <cerrno>
#define FLTSIM_SYSTEM_CODE(windows, posix) (posix)
#endif

namespace fltsim {

namespace {

// The fault is tested before the code because Guarded leaves the code at kOk when the body throws:
// a bad_alloc arrives as kOk with kOutOfMemory, and the switch alone would turn it into 0,
// success.
int LastErrorCode(Status::Code code, Fault fault) {
  if (fault == Fault::kOutOfMemory) return FLTSIM_SYSTEM_CODE(ERROR_NOT_ENOUGH_MEMORY, ENOMEM);
  if (fault != Fault::kNone) return FLTSIM_SYSTEM_CODE(ERROR_INTERNAL_ERROR, ENOTRECOVERABLE);
  switch (code) {
    case Status::Code::kOk:
      return 0;
    case Status::Code::kNotFound:
      return FLTSIM_SYSTEM_CODE(ERROR_FILE_NOT_FOUND, ENOENT);
    case Status::Code::kUnsupported:
      return FLTSIM_SYSTEM_CODE(ERROR_BAD_FILE_TYPE, EISDIR);
    case Status::Code::kAccessDenied:
      return FLTSIM_SYSTEM_CODE(ERROR_ACCESS_DENIED, EACCES);
    case Status::Code::kBusy:
      return FLTSIM_SYSTEM_CODE(ERROR_SHARING_VIOLATION, EBUSY);
    case Status::Code::kDiskFull:
      return FLTSIM_SYSTEM_CODE(ERROR_DISK_FULL, ENOSPC);
    case Status::Code::kInvalid:
      return FLTSIM_SYSTEM_CODE(ERROR_INVALID_PARAMETER, EINVAL);
    // Kept apart from kNotFound, so that a host can tell a title with no variation from a missing
    // file.
    case Status::Code::kNoSuchEntry:
      return FLTSIM_SYSTEM_CODE(ERROR_NOT_FOUND, ESRCH);
    case Status::Code::kRefusedFile:
      return FLTSIM_SYSTEM_CODE(ERROR_INVALID_DATA, EBADMSG);
    case Status::Code::kAlreadyExists:
      return FLTSIM_SYSTEM_CODE(ERROR_ALREADY_EXISTS, EEXIST);
    case Status::Code::kIoError:
      return FLTSIM_SYSTEM_CODE(ERROR_IO_DEVICE, EIO);
  }
  // Reached only by a value without a case above; the result is nonzero, so it cannot pass for
  // success.
  return FLTSIM_SYSTEM_CODE(ERROR_INTERNAL_ERROR, ENOTRECOVERABLE);
}

}  // namespace

// Success stores 0 as well, which clears a code left on the thread by an earlier call.
void SetThreadLastError(Status::Code code, Fault fault) {
#if defined(_WIN32)
  ::SetLastError(static_cast<DWORD>(LastErrorCode(code, fault)));
#else
  errno = LastErrorCode(code, fault);
#endif
}

}  // namespace fltsim
