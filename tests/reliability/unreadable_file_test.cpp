// A file that exists but cannot be read is never written: whatever the call
// would have written is built on what it read, and a failed read gave it
// nothing, or half. Each writing export must fail and leave every byte,
// whether or not the library read the file whole before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fltsim.h"
#include "platform/posix_calls.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

using platform::Calls;
using platform::RealCalls;

ino_t unreadable = 0;  // the file whose reads fail
int reads_before_failure = 0;

ssize_t FailingRead(int fd, void* buffer, size_t size) {
  struct stat status {};
  if (RealCalls().fstat(fd, &status) != 0 || status.st_ino != unreadable ||
      reads_before_failure-- > 0) {
    return RealCalls().read(fd, buffer, size);
  }
  errno = EIO;
  return -1;
}

TEST(UnreadableFileTest, EveryWriteIsRefusedAndTheFileKeepsItsBytes) {
  struct Failure {
    const char* name;
    int reads_before;
  };
  // kWritingCallsFile is larger than one read takes: the failure can come
  // after a first part of the file has been read.
  const Failure failures[] = {{"the first read fails", 0}, {"a later read fails", 1}};
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  std::string other = dir.File("other.cfg");
  for (const WritingCall& call : kWritingCalls) {
    for (const Failure& failure : failures) {
      for (bool loaded_before : {false, true}) {
        SCOPED_TRACE(std::string(call.name) + ", " + failure.name +
                     (loaded_before ? ", after a call that read the file" : ""));
        WriteBytes(path, kWritingCallsFile);
        WriteBytes(other, kWritingCallsFile);
        int result = RunInChild([&] {
          // The cache then holds this file's variations, as the file was.
          if (loaded_before && ::LoadAllFltSimEntries(path.c_str()) <= 0) return 3;
          struct stat status {};
          if (::stat(path.c_str(), &status) != 0) return 4;
          unreadable = status.st_ino;
          reads_before_failure = failure.reads_before;
          Calls().read = FailingRead;
          return call.run(path, other);
        });
        EXPECT_NE(result, 1);
        EXPECT_EQ(ReadBytes(path), kWritingCallsFile);
        EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
      }
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
