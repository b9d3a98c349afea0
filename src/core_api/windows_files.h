// Windows only: a handle that closes itself and Win32 errors as Status. Apart
// from file_services.h, so that only the files that call Win32 see it.
#ifndef FLTSIM_CORE_API_WINDOWS_FILES_H
#define FLTSIM_CORE_API_WINDOWS_FILES_H

#include "core_api/file_services.h"
#include "platform/windows_io.h"

#endif  // FLTSIM_CORE_API_WINDOWS_FILES_H
