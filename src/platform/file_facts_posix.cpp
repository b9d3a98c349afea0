// POSIX: a path is its bytes, taken as UTF-8; names are spelled as given,
// which is how a case-sensitive file system holds them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/file_facts.h"
#include "platform/file_key.h"
#include "platform/journal_format.h"
#include "platform/posix_calls.h"
#include "platform/posix_io.h"

namespace fltsim::platform {

// Answers questions about a path from stat, getcwd and realpath, keeping no state between calls.
// AncestryOf works on the text alone, apart from the working folder, so the path need not exist
// and a symbolic link counts as a plain name; FileKey instead resolves links on disk.
// FileSizeAndDate follows links too, and sets its outputs only on success.
Status FileSizeAndDate(const char* path, uint64_t* size, uint64_t* date) {
  struct stat status {};
  if (::stat(path, &status) != 0) return ErrnoStatus(path, errno);
  if (!S_ISREG(status.st_mode)) return NotRegularFile(path);
  *size = static_cast<uint64_t>(status.st_size);
  *date =
      FileTimeOf(static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
  return Status::Ok();
}

Status AncestryOf(const char* path, PathAncestry* ancestry) {
  ancestry->folders.clear();
  ancestry->names.clear();
  std::string_view given = path != nullptr ? path : "";
  if (given.empty()) return Status::Invalid("no file path given");
  std::string absolute;
  if (given.front() != '/') {
    std::string cwd(4096, '\0');
    // ERANGE means the buffer is too small, so it doubles until the folder fits.
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return ErrnoStatus("the working folder", errno);
      cwd.resize(cwd.size() * 2);
    }
    // Taken through c_str() so that the buffer's zero padding is left behind.
    absolute = cwd.c_str();
    absolute += '/';
  }
  absolute += given;
  // The names from the root down, "." and ".." taken by name.
  std::vector<std::string> names;
  for (size_t at = 0; at <= absolute.size();) {
    size_t end = absolute.find('/', at);
    if (end == std::string::npos) end = absolute.size();
    std::string_view name(absolute.data() + at, end - at);
    if (name == "..") {
      // At the root there is nothing to drop: "/../a" gives just "a".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    at = end + 1;
  }
  // "/" and "/a/.." end here: the root has no name of its own.
  if (names.empty()) return NotRegularFile(path);
  std::string folder = "/";
  std::vector<std::string> folders{folder};
  // Stops short of the path's own name: "/a/b/c" gives "/", "/a/", "/a/b/", reversed below to pair
  // with "c", "b", "a".
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    folder += names[i] + "/";
    folders.push_back(folder);
  }
  ancestry->folders.assign(folders.rbegin(), folders.rend());
  ancestry->names.assign(names.rbegin(), names.rend());
  return Status::Ok();
}

std::string FileKey(const char* path) {
  // Given a null buffer, realpath allocates the result, which is freed once copied.
  if (char* resolved = Calls().realpath(path, nullptr)) {
    std::string key(resolved);
    std::free(resolved);
    return key;
  }
  return path;
}

std::string NameOnDisk(const std::string&, const std::string& name) { return name; }

}  // namespace fltsim::platform
