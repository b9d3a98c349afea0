/*
 * Builds the key from the full path, lowering A to Z.
 */
#include <windows.h>

#include "platform/file_key.h"
#include "platform/windows_calls.h"

namespace fltsim::platform {

std::string FileKey(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = Calls().get_full_path_name(path, MAX_PATH, full_path);
  // Zero means failure, and MAX_PATH or more a buffer too small; the given path is then lowered
  // instead.
  std::string key = length == 0 || length >= MAX_PATH ? std::string(path)
                                                      : std::string(full_path, length);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace fltsim::platform
