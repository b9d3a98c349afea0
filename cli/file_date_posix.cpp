/*
 * Reads size and write time from a single stat call, which follows links; seconds and nanoseconds
 * are joined in 64 bits before FileTimeOf turns them into ticks.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "file_date.h"
#include "path_text.h"

namespace fltsim::cli {

Status FileSizeAndDate(const std::filesystem::path& path, uint64_t* size, uint64_t* date) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return Status::IoError(PathText(path) + ": " + std::strerror(errno));
  }
  *size = static_cast<uint64_t>(status.st_size);
  *date =
      FileTimeOf(static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
  return Status::Ok();
}

}  // namespace fltsim::cli
