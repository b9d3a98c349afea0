// Several installers at once: processes add different titles to one file at
// the same moment. Each call is a process of its own, as a host calling the
// library once is (the entry cache lives per process). A call that meets
// another one's edit waits for it, so every call succeeds, and every
// variation added is in the final file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fltsim.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr int kWriters = 8;

// FLTSIM_CONCURRENT_CALLS sets the calls per writer for a long run.
int CallsPerWriter() {
  const char* value = std::getenv("FLTSIM_CONCURRENT_CALLS");
  return value != nullptr ? std::atoi(value) : 40;
}

std::string TitleOf(int writer, int call) {
  return "Writer " + std::to_string(writer) + " call " + std::to_string(call);
}

TEST(ConcurrentWritersTest, WritersTakeTurnsAndNoAddIsLost) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, CorpusBytes("06-crlf-1-variation-minimal.cfg"));
  std::vector<std::string> before = TitlesIn(path);

  // Each writer reports one byte per call: its result.
  int results[2];
  ASSERT_EQ(::pipe(results), 0);
  const int calls_per_writer = CallsPerWriter();
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int call = 0; call < calls_per_writer; ++call) {
        int result = RunInChild([&] { return AddTitle(path, TitleOf(writer, call)) ? 1 : 0; });
        unsigned char record[2] = {static_cast<unsigned char>(writer),
                                   static_cast<unsigned char>(result)};
        (void)!::write(results[1], record, sizeof record);
      }
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    writers.push_back(pid);
  }
  ::close(results[1]);
  std::vector<int> next_call(kWriters, 0);
  std::set<std::string> succeeded;
  int calls = 0;
  unsigned char record[2];
  while (::read(results[0], record, sizeof record) == static_cast<ssize_t>(sizeof record)) {
    int writer = record[0];
    int call = next_call[static_cast<size_t>(writer)]++;
    ++calls;
    EXPECT_EQ(record[1], 1) << "failed: " << TitleOf(writer, call);
    if (record[1] == 1) succeeded.insert(TitleOf(writer, call));
  }
  ::close(results[0]);
  for (pid_t pid : writers) ::waitpid(pid, nullptr, 0);

  ASSERT_EQ(calls, kWriters * calls_per_writer);
  std::vector<std::string> after = TitlesIn(path);
  std::set<std::string> present(after.begin(), after.end());
  for (const std::string& title : succeeded) EXPECT_TRUE(present.count(title)) << "lost: " << title;
  for (const std::string& title : before) EXPECT_TRUE(present.count(title)) << "lost: " << title;
  EXPECT_EQ(present.size(), after.size()) << "a title written twice";
  EXPECT_TRUE(TemporaryFilesIn(dir.path().string()).empty());
  std::printf("concurrent writers: %d calls, %zu succeeded\n", calls, succeeded.size());
}

}  // namespace
}  // namespace fltsim::testing
