/*
 * Keys a file by the path realpath resolves.
 */
#include <cstdlib>

#include "platform/file_key.h"
#include "platform/posix_calls.h"

namespace fltsim::platform {

std::string FileKey(const char* path) {
  if (char* resolved = Calls().realpath(path, nullptr)) {
    // Copied before the free, since realpath allocated this buffer.
    std::string key(resolved);
    std::free(resolved);
    return key;
  }
  return path;
}

}  // namespace fltsim::platform
