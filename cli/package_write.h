// What a changing command does about the package its file lies in: after
// the change, layout.json and total_package_size are made true for what it
// wrote, added or removed (package_layout.h); a dry run says what would
// change there.
#ifndef FLTSIM_CLI_PACKAGE_WRITE_H
#define FLTSIM_CLI_PACKAGE_WRITE_H

#include <cstdint>
#include <string>

#include "package_layout.h"

namespace fltsim::cli {

// After a successful change of `path`: the layout updated. The change
// stands whatever happens here; a layout that cannot be updated is
// reported on stderr, naming `fltsim layout PKG` as the fix, and gives
// kExitFailed, else kExitOk.
int FinishPackageWrite(const std::string& path, PackageWriteWatch& watch);

// For a dry run that would leave `path` with `new_size` bytes: the lines
// "would update PKG/layout.json: ..." on stdout, when it is in a package.
void PrintPackageDryRun(const std::string& path, uint64_t new_size);

// The command that rebuilds the layout of the package at `root`.
std::string LayoutFix(const std::filesystem::path& root);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PACKAGE_WRITE_H
