/*
 * Reads and sets the thread's error code, keeps a file locked for an object's lifetime, and finds
 * files on the scratch volumes. The lock is taken in the constructor, which throws when it cannot
 * get it, and ends when the destructor closes the handle.
 */
#include "support/last_error.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fltsim::testing {

#if defined(_WIN32)
long ThreadLastError() { return static_cast<long>(::GetLastError()); }
void SetThreadLastError(long code) { ::SetLastError(static_cast<DWORD>(code)); }

FileHeldElsewhere::FileHeldElsewhere(const std::string& path) {
  // Share mode 0 makes other opens of the file fail while this handle is open.
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FileHeldElsewhere::~FileHeldElsewhere() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }
#else
// Read it straight after the call under test, as later library calls may overwrite errno.
long ThreadLastError() { return errno; }
void SetThreadLastError(long code) { errno = static_cast<int>(code); }

FileHeldElsewhere::FileHeldElsewhere(const std::string& path) {
  // A write lock needs a descriptor that is open for writing.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // Zeroed start and length cover the whole file, however far it grows, and F_OFD_SETLK requires
  // l_pid to be 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // The destructor does not run when the constructor throws, so the descriptor is closed here.
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot hold " + path);
  }
  handle_ = fd;
}

FileHeldElsewhere::~FileHeldElsewhere() { ::close(static_cast<int>(handle_)); }
#endif

std::optional<std::string> ScratchVolumeFile(const std::string& name) {
  const char* volumes = FLTSIM_TEST_VOLUMES;
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path = std::string(volumes) + separator + name;
  for (char& c : path) {
    if (c == '/' || c == '\\') c = separator;
  }
  // Being able to open the file for reading is the test for a mounted volume.
  if (!std::ifstream(path).good()) return std::nullopt;
  return path;
}

}  // namespace fltsim::testing
