#include <windows.h>

#include "platform/file_key.h"

namespace fltsim::platform {

std::string FileKey(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = ::GetFullPathNameA(path, MAX_PATH, full_path, nullptr);
  std::string key = length == 0 || length >= MAX_PATH ? std::string(path)
                                                      : std::string(full_path, length);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace fltsim::platform
