/*
 * Makes a file read-only and reads that state back, through the attribute word on Windows and the
 * permission bits on POSIX. IsReadOnly goes through AccessBits, so a missing file throws instead
 * of passing for a writable one.
 */
#include "support/file_access.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fltsim::testing {

#if defined(_WIN32)
// As root under Wine the attribute is not enforced, so tests look at the
// attribute itself rather than at whether a write fails.
const uint32_t kReadOnlyAccess = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;
const uint32_t kClearedAccess = FILE_ATTRIBUTE_ARCHIVE;

void MakeReadOnly(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  // The word is set whole, not merged with the attributes just read; that read only shows that the
  // file exists.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY)) {
    throw std::runtime_error("cannot make " + path + " read-only");
  }
}

uint32_t AccessBits(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("no file " + path);
  return attributes;
}

bool IsReadOnly(const std::string& path) {
  return (AccessBits(path) & FILE_ATTRIBUTE_READONLY) != 0;
}
#else
const uint32_t kReadOnlyAccess = 0444;
// This is 0444 with the owner's write bit, 0200, added.
const uint32_t kClearedAccess = 0644;

void MakeReadOnly(const std::string& path) {
  if (::chmod(path.c_str(), 0444) != 0) throw std::runtime_error("cannot chmod " + path);
}

uint32_t AccessBits(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + path);
  // The mask drops the file type: a regular file's 0100444 becomes 0444.
  return status.st_mode & 0777;
}

// Only the owner's write bit counts: 0644 & 0200 is 0200, so writable, and 0444 & 0200 is 0.
bool IsReadOnly(const std::string& path) { return (AccessBits(path) & 0200) == 0; }
#endif

}  // namespace fltsim::testing
