// Unpacking a repaint's .zip archive, with the checks that keep a hostile
// archive from writing anywhere but where it is unpacked, or more than a
// repaint's worth of bytes (archive_limits.h).
#ifndef FLTSIM_CLI_ZIP_ARCHIVE_H
#define FLTSIM_CLI_ZIP_ARCHIVE_H

#include <filesystem>
#include <string>

#include "archive_limits.h"
#include "core_api/basics.h"

namespace fltsim::cli {

// False when this fltsim was built without zip support (no libzip).
bool ZipSupported();

// Unpacks the archive at `path` into the folder `into`, reading it once.
// Before anything is written, refuses an archive past the limits of
// archive_limits.h by what it declares, an entry whose name SafeParts or
// ArchiveNames refuses, and an entry that is encrypted, a symbolic link, a
// device or anything but a file or a folder. While inflating, counts the
// bytes written and refuses an entry that holds more than it declared or
// passes a limit. Never writes over a file that exists. On any failure,
// everything it made in `into` is removed again, and `into` is as it was.
Status UnpackZip(const std::string& path, const std::filesystem::path& into);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_ZIP_ARCHIVE_H
