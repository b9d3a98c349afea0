// A new file that never replaces anything: the backup a host keeps of a file
// before an edit changes it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"
#include "platform/posix_side_files.h"

namespace fltsim::platform {
namespace {

// Fills the temporary file and links it to `path`; the temporary name is
// removed again whatever happens. link() never follows a link at `path` and
// fails on any name there, so nothing that stands there is touched.
Status WriteAndLink(const std::string& temporary, const char* path,
                    std::string_view bytes, mode_t mode) {
  TemporaryFile file(temporary, S_IRUSR | S_IWUSR);
  if (file.fd() < 0) return ErrnoStatus(temporary, errno);
  auto fail = [&](const std::string& what, int error) {
    (void)Calls().unlink(temporary.c_str());
    return ErrnoStatus(what, error);
  };
  if (!WriteAll(file.fd(), bytes) || Calls().fchmod(file.fd(), mode) != 0 ||
      Calls().fsync(file.fd()) != 0) {
    return fail(temporary, errno);
  }
  if (!file.CloseData()) return fail(temporary, errno);
  if (Calls().link(temporary.c_str(), path) != 0) {
    int error = errno;
    (void)Calls().unlink(temporary.c_str());
    errno = error;  // the caller tells a link across file systems by it
    if (error == EEXIST) return Status::AlreadyExists(std::string(path) + ": already exists");
    return ErrnoStatus(path, error);
  }
  (void)Calls().unlink(temporary.c_str());
  SyncDirectoryBestEffort(DirectoryOf(path));
  return Status::Ok();
}

}  // namespace

Status CreateNewFile(const char* path, std::string_view bytes, const char* original) {
  struct stat status {};
  if (Calls().stat(original, &status) != 0) return ErrnoStatus(original, errno);
  const mode_t mode = status.st_mode & 07777;
  Status created = WriteAndLink(TemporaryPathFor(ResolveTarget(original)), path, bytes, mode);
  if (!created.ok() && errno == EXDEV) {
    // The original is a link into another file system: the copy is filled
    // beside its own name instead, where its next backup clears a leftover.
    created = WriteAndLink(TemporaryPathFor(path), path, bytes, mode);
  }
  return created;
}

}  // namespace fltsim::platform
