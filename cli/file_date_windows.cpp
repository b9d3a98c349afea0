/*
 * Queries size and write time by path; the time is a FILETIME already, so it needs no FileTimeOf.
 */
#include <windows.h>

#include "file_date.h"
#include "path_text.h"

namespace fltsim::cli {

// The high halves are widened before the shift: high 1 and low 5 give 4294967301 bytes.
Status FileSizeAndDate(const std::filesystem::path& path, uint64_t* size, uint64_t* date) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return Status::IoError(PathText(path) + ": cannot be looked at (error " +
                           std::to_string(GetLastError()) + ")");
  }
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  *date = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
          data.ftLastWriteTime.dwLowDateTime;
  return Status::Ok();
}

}  // namespace fltsim::cli
