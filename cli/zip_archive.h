// Unpacking a repaint's .zip archive, with the checks that keep a hostile
// archive from writing anywhere but where it is unpacked.
#ifndef FLTSIM_CLI_ZIP_ARCHIVE_H
#define FLTSIM_CLI_ZIP_ARCHIVE_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/status.h"

namespace fltsim::cli {

// What an archive may hold: more is refused as a clear failure, not
// unpacked. A repaint is a few textures; an aircraft with every livery a
// few hundred megabytes.
inline constexpr uint64_t kMaxArchiveEntries = 100000;
inline constexpr uint64_t kMaxArchiveBytes = uint64_t{4} << 30;

// False when this fltsim was built without zip support (no libzip).
bool ZipSupported();

// Unpacks the archive at `path` into the empty folder `into`. Before anything
// is written, refuses an archive with more entries or bytes than above, an
// entry whose name is absolute, holds a drive letter or a ".." part, or
// appears twice, and an entry that is a symbolic link, a device or anything
// but a file or a folder. Sizes are checked again while unpacking, since an
// archive may lie about them.
Status UnpackZip(const std::string& path, const std::filesystem::path& into);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_ZIP_ARCHIVE_H
