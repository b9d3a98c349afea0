// What a write of one file does to the package it lies in: its entry in
// layout.json (size, date, spelling) and manifest.json's total_package_size
// made true, everything else of both files kept. profile::Edit calls it
// after every write.
#ifndef FLTSIM_PACKAGE_WRITTEN_FILE_H
#define FLTSIM_PACKAGE_WRITTEN_FILE_H

#include "base/status.h"

namespace fltsim::package {

// The package is the nearest folder above `path` (the core's text of it)
// holding both manifest.json and layout.json. Ok, doing nothing, outside a
// package and for a file its content leaves out (a side file, in a side
// folder, or a top exclusion). A failure names layout.json (or
// manifest.json) and why; the file stays written whatever happens here.
Status UpdatePackageOfWrittenFile(const char* path);

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_WRITTEN_FILE_H
