// The thread's last-error code, as each export leaves it for the host:
// SetLastError on Windows, errno elsewhere. The codes are the system's own,
// so a host reads them with what it already has (GetLastError, errno, NSIS's
// System::Call "?e", Inno Setup's DLLGetLastError, ctypes); the README's
// table lists them.
#ifndef FLTSIM_FRAME_LAST_ERROR_H
#define FLTSIM_FRAME_LAST_ERROR_H

#include "base/status.h"

namespace fltsim {

// Why an export ended as it did, beyond the core's Status codes: the
// failures that only the export boundary sees.
enum class Fault {
  kNone,           // the Status says it all
  kOutOfMemory,    // an allocation failed, or a text too long to hold
  kInternalError,  // any other exception: a fault of the library
};

// The system's code for that outcome: 0 for success.
int LastErrorCode(Status::Code code, Fault fault);

// Sets the calling thread's last-error code.
void SetThreadLastError(int code);

}  // namespace fltsim

#endif  // FLTSIM_FRAME_LAST_ERROR_H
