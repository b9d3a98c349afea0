/*
 * Reads a file whole and swaps in new contents with bare system calls. The three entry points
 * share ReadWhole and ReplaceAtomically and differ in whose bytes they write: the caller's, a
 * fresh copy of them, or those just read.
 */
#include "floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace fltsim::bench {
namespace {

constexpr size_t kWriteSize = 1024 * 1024;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::string ReadWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  struct stat status {};
  if (::fstat(fd, &status) != 0) Fail("fstat " + path);
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
    // Zero means the file ended before the size fstat gave; the loop would otherwise never finish.
    if (count <= 0) Fail("read " + path);
    done += static_cast<size_t>(count);
  }
  ::close(fd);
  return bytes;
}

namespace {

void ReplaceAtomically(const std::string& path, const std::string& bytes) {
  // Beside the target, so that the rename stays within one file system. mkostemp overwrites the
  // X's in place, leaving the real name here.
  std::string temporary = path + ".floor-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail("mkostemp " + temporary);
  size_t done = 0;
  while (done < bytes.size()) {
    // 2.5 MiB goes out as 1, 1 and 0.5 MiB; a short write only moves `done` less far.
    size_t chunk = std::min(kWriteSize, bytes.size() - done);
    ssize_t count = ::write(fd, bytes.data() + done, chunk);
    if (count <= 0) Fail("write " + temporary);
    done += static_cast<size_t>(count);
  }
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("fsync " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("rename " + temporary);
  std::string directory = path.substr(0, path.rfind('/'));
  // The file's fsync does not cover its directory entry, which the rename changed.
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) Fail("open " + directory);
  if (::fsync(dir) != 0) Fail("fsync " + directory);
  ::close(dir);
}

}  // namespace

void ReadAndReplace(const std::string& path, const std::string* output) {
  // Read for its cost alone; the contents are not used.
  std::string bytes = ReadWhole(path);
  if (output != nullptr) ReplaceAtomically(path, *output);
}

void ReadLayOutAndReplace(const std::string& path, const std::string& output) {
  std::string laid_out = output;  // one allocation and one copy: no pass to clear it first
  ReadAndReplace(path, &laid_out);
}

void ReadAndRewriteAtomically(const std::string& path) {
  std::string bytes = ReadWhole(path);
  ReplaceAtomically(path, bytes);
}

}  // namespace fltsim::bench
