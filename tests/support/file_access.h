// The read-only state of a file, the same way on every system: on POSIX the
// permission bits, on Windows the attribute word.
#ifndef FLTSIM_TESTS_SUPPORT_FILE_ACCESS_H
#define FLTSIM_TESTS_SUPPORT_FILE_ACCESS_H

#include <cstdint>
#include <string>

namespace fltsim::testing {

// Makes a freshly written file read-only: mode 0444, or the read-only
// attribute added to what the file has.
void MakeReadOnly(const std::string& path);

// The bits that say how the file may be accessed: POSIX mode & 0777, Windows
// the attribute word. Tests compare them with the two constants below, which
// describe a fresh file made read-only and the same file after the library
// cleared that state (owner write added; read-only attribute removed).
uint32_t AccessBits(const std::string& path);
bool IsReadOnly(const std::string& path);
extern const uint32_t kReadOnlyAccess;
extern const uint32_t kClearedAccess;

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_FILE_ACCESS_H
