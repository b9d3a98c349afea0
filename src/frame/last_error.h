// The thread's last-error code each export leaves for the host: SetLastError
// on Windows, errno elsewhere. The codes are the system's own, so a host
// reads them with what it already has (GetLastError, errno, NSIS's
// System::Call "?e", Inno Setup's DLLGetLastError, ctypes); the README's
// table lists them.
#ifndef FLTSIM_FRAME_LAST_ERROR_H
#define FLTSIM_FRAME_LAST_ERROR_H

#include "base/status.h"

namespace fltsim {

// The failures only the export boundary sees, beyond the Status codes.
enum class Fault {
  kNone,
  kOutOfMemory,    // an allocation failed, or a text too long to hold
  kInternalError,  // any other exception: a fault of the library
};

// Sets the calling thread's last-error code to the system's code for the
// outcome: 0 for success.
void SetThreadLastError(Status::Code code, Fault fault);

}  // namespace fltsim

#endif  // FLTSIM_FRAME_LAST_ERROR_H
