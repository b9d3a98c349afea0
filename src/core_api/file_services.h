// The core's file services, for the command line's own files beside a
// configuration file: the whole-file read, the atomic save, a new file that
// replaces nothing, and the lock that edits of one file take in turn.
#ifndef FLTSIM_CORE_API_FILE_SERVICES_H
#define FLTSIM_CORE_API_FILE_SERVICES_H

#include "core_api/basics.h"
#include "platform/file_system.h"

#endif  // FLTSIM_CORE_API_FILE_SERVICES_H
