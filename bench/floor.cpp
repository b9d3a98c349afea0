/*
 * Carries a file's bytes through one buffer: ReadAll sizes it from fstat and fills it, then the
 * rewrite drains it into a temporary that takes over the path by rename. A failed call passed to
 * Fail becomes an exception with the errno text.
 */
#include "floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fltsim::bench {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<char> ReadAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  struct stat status {};
  if (::fstat(fd, &status) != 0) Fail("fstat " + path);
  std::vector<char> bytes(static_cast<size_t>(status.st_size));
  size_t done = 0;
  // A read may return fewer bytes than asked, so the loop advances by what arrived. An empty file
  // skips it.
  while (done < bytes.size()) {
    ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail("read " + path);
    done += static_cast<size_t>(count);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

void ReadAndRewriteAtomically(const std::string& path) {
  std::vector<char> bytes = ReadAll(path);
  // Beside the target, because a rename cannot cross file systems.
  std::string temporary = path + ".floor-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail("mkostemp " + temporary);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail("write " + temporary);
    done += static_cast<size_t>(count);
  }
  // Flushed before the rename, so that the name does not come to stand for unwritten data.
  if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("fsync " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("rename " + temporary);
  std::string directory = path.substr(0, path.rfind('/'));
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace fltsim::bench
