// A file's bytes written on POSIX: every byte in order, in writes of at
// most 1 MiB, a short write resumed where it stopped, and the first failed
// write ending the save.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/uio.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/posix_io.h"

namespace fltsim::platform {
namespace {

// What the writes handed to the system, with a short write every third call
// and, when `fail_at` is reached, a failure.
struct Recorder {
  std::string bytes;
  int writes = 0;
  int fail_at = 0;
};
Recorder recorder;

ssize_t RecordingWritev(int, const iovec* pieces, int count) {
  EXPECT_EQ(count, 1);
  EXPECT_LE(pieces[0].iov_len, size_t{1} << 20);
  if (++recorder.writes == recorder.fail_at) {
    errno = ENOSPC;
    return -1;
  }
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].iov_len;
  const size_t written = recorder.writes % 3 == 0 ? total / 2 + 1 : total;
  size_t left = written;
  for (int i = 0; i < count && left > 0; ++i) {
    size_t size = pieces[i].iov_len < left ? pieces[i].iov_len : left;
    recorder.bytes.append(static_cast<const char*>(pieces[i].iov_base), size);
    left -= size;
  }
  return static_cast<ssize_t>(written);
}

class PieceWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = {};
    Calls().writev = RecordingWritev;
  }
  void TearDown() override { Calls() = RealCalls(); }
};

TEST_F(PieceWritersTest, WritesEveryByteInOrder) {
  // Files of no bytes, of a few, and of more than one write takes.
  std::mt19937 random(4096);
  for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{IOV_MAX}, size_t{IOV_MAX + 1},
                       size_t{3 * IOV_MAX + 5}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
      // Mostly short pieces, some empty, now and then one longer than the
      // writer's buffer.
      size_t size = random() % 5 == 0 ? 0 : random() % 300;
      if (random() % 97 == 0) size = 64 * 1024 + random() % 70000;
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      texts.push_back(std::move(text));
    }
    std::string expected;
    for (const std::string& text : texts) expected.append(text);
    recorder = {};
    ASSERT_TRUE(WriteAll(-1, expected));
    EXPECT_EQ(recorder.bytes, expected);
  }
}

TEST_F(PieceWritersTest, StopsAtTheFirstFailedWrite) {
  std::string many(3 * (size_t{1} << 20), 'y');
  recorder.fail_at = 2;
  errno = 0;
  EXPECT_FALSE(WriteAll(-1, many));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(recorder.writes, 2);
}

}  // namespace
}  // namespace fltsim::platform
