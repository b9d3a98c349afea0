// The thread's last-error code as a host reads it after a call (GetLastError
// on Windows, errno elsewhere), and what the tests need to provoke the causes
// a normal scratch folder cannot.
#ifndef FLTSIM_TESTS_SUPPORT_LAST_ERROR_H
#define FLTSIM_TESTS_SUPPORT_LAST_ERROR_H

#include <cstdint>
#include <optional>
#include <string>

namespace fltsim::testing {

long ThreadLastError();
void SetThreadLastError(long code);

// Holds the file as another program would while it lives: on Windows an open
// that shares nothing, on POSIX a record lock (an open-file-description lock,
// which conflicts within this process too).
class FileHeldElsewhere {
 public:
  explicit FileHeldElsewhere(const std::string& path);
  ~FileHeldElsewhere();
  FileHeldElsewhere(const FileHeldElsewhere&) = delete;
  FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

 private:
  std::intptr_t handle_;
};

// A file on the scratch volumes (tests/support/scratch_volumes.sh, mounted in
// the folder FLTSIM_TEST_VOLUMES names when building): "full/aircraft.cfg", "full/huge.cfg",
// "readonly/aircraft.cfg". nullopt where the volumes could not be mounted.
std::optional<std::string> ScratchVolumeFile(const std::string& name);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_LAST_ERROR_H
