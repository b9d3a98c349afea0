// A file's size and last write time as a package's layout.json lists them:
// the time as a Windows FILETIME (100 ns ticks since 1601-01-01 UTC), read
// at the system's own precision (std::filesystem gives whole seconds on
// Windows, which would make every date a generator wrote look changed).
#ifndef FLTSIM_CLI_FILE_DATE_H
#define FLTSIM_CLI_FILE_DATE_H

#include <cstdint>
#include <filesystem>

#include "core_api/basics.h"

namespace fltsim::cli {

// The FILETIME of a modification time given in ns since 1970-01-01 UTC.
inline uint64_t FileTimeOf(int64_t unix_ns) {
  return static_cast<uint64_t>(unix_ns / 100 + 116444736000000000LL);
}

// Fails, naming the file, when it cannot be looked at.
Status FileSizeAndDate(const std::filesystem::path& path, uint64_t* size, uint64_t* date);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FILE_DATE_H
