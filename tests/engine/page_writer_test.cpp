// Writing pieces in whole pages: the file gets exactly the pieces' bytes in
// order, every write but the last starts and ends on a page boundary, and a
// failed write stops the save.
#include "platform/page_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::platform {
namespace {

constexpr size_t kPage = 4096;

struct Recorded {
  std::string bytes;
  std::vector<size_t> write_sizes;
};

Recorded WriteRecorded(const std::vector<std::string_view>& pieces) {
  Recorded recorded;
  EXPECT_TRUE(WriteInWholePages(pieces, [&recorded](std::string_view bytes) {
    recorded.bytes.append(bytes);
    recorded.write_sizes.push_back(bytes.size());
    return true;
  }));
  return recorded;
}

TEST(PageWriterTest, WritesEveryByteInOrderAndSplitsOnlyAtPageBoundaries) {
  // Runs of every size class: a few bytes, just under and over a page, just
  // under and over the size that is written directly, and long ones.
  const std::vector<size_t> sizes = {0,
                                     1,
                                     100,
                                     kPage - 1,
                                     kPage,
                                     kPage + 1,
                                     16 * 1024 - 1,
                                     20 * 1024 - 1,
                                     20 * 1024,
                                     20 * 1024 + 1,
                                     64 * 1024,
                                     300 * 1024 + 7};
  std::mt19937 random(4096);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> texts;
    for (size_t count = random() % 13; count > 0; --count) {
      std::string text(sizes[random() % sizes.size()], '\0');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      texts.push_back(std::move(text));
    }
    std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string expected;
    for (std::string_view piece : pieces) expected.append(piece);

    Recorded recorded = WriteRecorded(pieces);
    ASSERT_EQ(recorded.bytes, expected);
    for (size_t i = 0; i + 1 < recorded.write_sizes.size(); ++i) {
      ASSERT_EQ(recorded.write_sizes[i] % kPage, 0u) << "write " << i << " of round " << round;
    }
    for (size_t size : recorded.write_sizes) ASSERT_GT(size, 0u);
  }
}

TEST(PageWriterTest, StopsAtTheFirstFailedWrite) {
  std::string long_run(100 * 1024, 'x');
  std::vector<std::string_view> pieces = {"head", long_run, "tail"};
  int writes = 0;
  EXPECT_FALSE(WriteInWholePages(pieces, [&writes](std::string_view) { return ++writes < 2; }));
  EXPECT_EQ(writes, 2);
}

}  // namespace
}  // namespace fltsim::platform
