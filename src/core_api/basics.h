// What every part of the command line uses of the core: Status, and
// ContentDigest, by which the core tells whether a file is what it last saw.
#ifndef FLTSIM_CORE_API_BASICS_H
#define FLTSIM_CORE_API_BASICS_H

#include "base/content_digest.h"
#include "base/status.h"

#endif  // FLTSIM_CORE_API_BASICS_H
