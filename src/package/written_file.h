// What a write of one file does to the package it lies in: the file's entry
// in layout.json (size, date, spelling) and manifest.json's
// total_package_size made true, everything else of both files kept. The
// core calls it after every write of the file it edits (profile::Edit).
#ifndef FLTSIM_PACKAGE_WRITTEN_FILE_H
#define FLTSIM_PACKAGE_WRITTEN_FILE_H

#include <optional>
#include <string>

#include "base/status.h"
#include "package/layout_update.h"

namespace fltsim::package {

// The package a file lies in, and its place there.
struct PackagePlace {
  PackageFiles files;
  std::string root;      // the package's folder, ending with a separator
  std::string relative;  // the file's path in it, as layout.json spells it
};

// The place of the file at `path` (the core's text of it) in the nearest
// folder above it that holds both manifest.json and layout.json; nullopt
// outside any package, and for a file the package's content leaves out (a
// side file, or in a side folder, or one of its top exclusions).
std::optional<PackagePlace> PlaceInPackage(const char* path);

// After a successful write of the file at `path`: its layout entry and the
// package's total updated (UpdateLayout). Ok, doing nothing, outside a
// package. A failure names layout.json (or manifest.json) and why; the
// file stays written whatever happens here.
Status UpdatePackageOfWrittenFile(const char* path);

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_WRITTEN_FILE_H
