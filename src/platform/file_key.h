// FileKey: one spelling for every path that names the same file, so that the
// entry cache can tell whether a call is about the file it was filled from.
#ifndef FLTSIM_PLATFORM_FILE_KEY_H
#define FLTSIM_PLATFORM_FILE_KEY_H

#include <string>

namespace fltsim::platform {

// POSIX: the absolute path with every symbolic link resolved. Windows: the
// full path, ASCII lower case (names there ignore case). Where that cannot be
// worked out, the path as given: two spellings of one file then count as two
// files, which only costs a reload.
std::string FileKey(const char* path);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_FILE_KEY_H
