// The two ways a save writes a document's pieces (gathered into whole pages
// on Windows, batched for writev on POSIX): the file gets exactly the pieces'
// bytes in order, every write but the last starts and ends on a page
// boundary, a batch stays within writev's limit, and a failed write stops
// the save.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/piece_writers.h"

namespace fltsim::platform {
namespace {

struct Recorded {
  std::string bytes;
  std::vector<size_t> write_sizes;
};

Recorded WriteInPages(const std::vector<std::string_view>& pieces) {
  Recorded recorded;
  EXPECT_TRUE(WriteInWholePages(pieces, [&recorded](std::string_view bytes) {
    recorded.bytes.append(bytes);
    recorded.write_sizes.push_back(bytes.size());
    return true;
  }));
  return recorded;
}

Recorded WriteInBatches(const std::vector<std::string_view>& pieces) {
  Recorded recorded;
  EXPECT_TRUE(WriteInFewCalls(pieces, [&recorded](std::vector<iovec>* batch) {
    EXPECT_LE(batch->size(), kMaxWritevPieces);
    size_t size = 0;
    for (const iovec& piece : *batch) {
      recorded.bytes.append(static_cast<const char*>(piece.iov_base), piece.iov_len);
      size += piece.iov_len;
    }
    recorded.write_sizes.push_back(size);
    return true;
  }));
  return recorded;
}

struct Writer {
  const char* name;
  Recorded (*write)(const std::vector<std::string_view>& pieces);
};

const Writer kWriters[] = {{"whole pages", WriteInPages}, {"batches", WriteInBatches}};

TEST(PieceWritersTest, WriteEveryByteInOrderAndSplitOnlyAtPageBoundaries) {
  // Runs of every size class: a few bytes, just under and over a page, just
  // under and over the size that is written directly, and long ones; and
  // documents of a few pieces and of thousands.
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
  for (int round = 0; round < 100; ++round) {
    size_t count = round % 10 == 0 ? 3000 : random() % 13;
    std::vector<std::string> texts;
    for (; count > 0; --count) {
      size_t size = round % 10 == 0 ? random() % 300 : sizes[random() % sizes.size()];
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>('a' + random() % 26);
      texts.push_back(std::move(text));
    }
    std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string expected;
    for (std::string_view piece : pieces) expected.append(piece);

    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(writer.name) + ", round " + std::to_string(round));
      Recorded recorded = writer.write(pieces);
      ASSERT_EQ(recorded.bytes, expected);
      for (size_t i = 0; i + 1 < recorded.write_sizes.size(); ++i) {
        ASSERT_EQ(recorded.write_sizes[i] % kPage, 0u) << "write " << i;
      }
      for (size_t size : recorded.write_sizes) ASSERT_GT(size, 0u);
    }
  }
}

TEST(PieceWritersTest, StopAtTheFirstFailedWrite) {
  std::string long_run(100 * 1024, 'x');
  std::vector<std::string_view> pieces = {"head", long_run, "tail"};
  int writes = 0;
  EXPECT_FALSE(WriteInWholePages(pieces, [&writes](std::string_view) { return ++writes < 2; }));
  EXPECT_EQ(writes, 2);

  // Enough short pieces for several batches.
  std::string short_run(1000, 'y');
  std::vector<std::string_view> many(2000, short_run);
  int batches = 0;
  EXPECT_FALSE(WriteInFewCalls(many, [&batches](std::vector<iovec>*) { return ++batches < 2; }));
  EXPECT_EQ(batches, 2);
}

}  // namespace
}  // namespace fltsim::platform
