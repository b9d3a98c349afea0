// What a changing command does about the package its file lies in: after
// the change, layout.json and total_package_size are made true for what it
// added or removed beside the file, whose own entry the core keeps
// (package_layout.h); a dry run says what would change there.
#ifndef FLTSIM_CLI_PACKAGE_WRITE_H
#define FLTSIM_CLI_PACKAGE_WRITE_H

#include <cstdint>
#include <string>

#include "package_layout.h"

namespace fltsim::cli {

// After a successful change of `path`: the layout updated for the files the
// change added, removed or changed beside it (the core updated the file's
// own entry when it wrote it). The change stands whatever happens here; a
// layout that could not be updated, by the core or here, is reported on
// stderr, naming `fltsim layout PKG` as the fix, and gives kExitFailed,
// else kExitOk.
int FinishPackageWrite(const std::string& path, PackageWriteWatch& watch);

// For a dry run that would leave `path` with `new_size` bytes: the lines
// "would update PKG/layout.json: ..." on stdout, when it is in a package.
void PrintPackageDryRun(const std::string& path, uint64_t new_size);

// The command that rebuilds the layout of the package at `root`.
std::string LayoutFix(const std::filesystem::path& root);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PACKAGE_WRITE_H
