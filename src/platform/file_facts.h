// What the core asks of a path beyond reading and writing the file: its
// size and date, the folders above it, and the names on disk. A package's
// layout.json (package/) needs them to list the file it wrote.
#ifndef FLTSIM_PLATFORM_FILE_FACTS_H
#define FLTSIM_PLATFORM_FILE_FACTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"

namespace fltsim::platform {

// The size in bytes and the last write time, as a Windows FILETIME (100 ns
// ticks since 1601-01-01 UTC), of the regular file at `path`. NotFound when
// it is missing, Unsupported when it is no regular file, else why it cannot
// be looked at; each naming the path.
Status FileSizeAndDate(const char* path, uint64_t* size, uint64_t* date);

// The FILETIME of a time given in ns since 1970-01-01 UTC.
inline uint64_t FileTimeOf(int64_t unix_ns) {
  return static_cast<uint64_t>(unix_ns / 100 + 116444736000000000LL);
}

// Where a path stands: the folders that hold it from the nearest up to the
// root of its volume, and the name of each step down.
struct PathAncestry {
  // The absolute path of each folder, ending with a separator so that a
  // name appended names a file in it (no byte of the text is ever searched
  // for a separator: in a double-byte code page one may be half a
  // character).
  std::vector<std::string> folders;
  // names[i]: the name, in UTF-8 as given, of what folders[i] holds on the
  // way to the path (names[0] is the path's own name).
  std::vector<std::string> names;
};

// The ancestry of `path`, made absolute and with "." and ".." taken by
// name, as the working folder gives it. Invalid for an empty path, else why
// the working folder cannot be known.
Status AncestryOf(const char* path, PathAncestry* ancestry);

// `name` (UTF-8, as in PathAncestry) as the folder `folder` holds it, when
// a name there matches it ignoring case; else `name` as it is.
std::string NameOnDisk(const std::string& folder, const std::string& name);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_FILE_FACTS_H
