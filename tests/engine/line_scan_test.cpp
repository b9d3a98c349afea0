// The block scanner against the plain line-by-line reading it replaces: the
// same line starts, for texts whose breaks fall on and around the 64-byte
// block edges; and the line split that finds each line's "=" against
// NextLine and a search.
#include "ini/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

std::vector<size_t> MarkedStartsLineByLine(std::string_view text, size_t from) {
  std::vector<size_t> starts;
  std::string_view rest = text.substr(from);
  while (!rest.empty()) {
    size_t start = text.size() - rest.size();
    char first = rest.front();
    if (first == '[' || first == ' ' || first == '\t' || first == '\v' || first == '\f' ||
        first == '\x1a') {
      starts.push_back(start);
    }
    NextLine(&rest);
  }
  return starts;
}

// Both scans, the one by blocks and the one line by line that a build
// without SSE2 uses, must give the same starts.
std::vector<size_t> MarkedStarts(std::string_view text, size_t from) {
  std::vector<size_t> starts;
  VisitMarkedLineStarts(text, from, [&starts](size_t start) { starts.push_back(start); });
  std::vector<size_t> one_by_one;
  ScanLinesOneByOne(text, from, [&](size_t start) { one_by_one.push_back(start); });
  std::vector<size_t> by_blocks;
  ScanLinesByBlocks(text, from, [&](size_t start) { by_blocks.push_back(start); });
  EXPECT_EQ(one_by_one, starts);
  EXPECT_EQ(by_blocks, starts);
  return starts;
}

// A CR or LF at every position around a block edge, the other break byte
// after it, and a marked byte after that.
std::vector<std::string> EdgeTexts() {
  std::vector<std::string> texts = {"", "[a]", " x", "\r", "\n", "\r\n", "\n\r", "\r\r[",
                                    "a\r\n[b]\r\n\tc\r ", std::string(64, 'a') + "\r\n[",
                                    // a CR as the last byte of a full block
                                    std::string(63, 'a') + "\r", std::string(127, 'a') + "\r"};
  for (size_t at : {size_t{62}, size_t{63}, size_t{64}, size_t{65}, size_t{127}, size_t{128}}) {
    for (std::string_view breaks : {"\r\n", "\r", "\n", "\n\r", "\r\r\n"}) {
      for (char marked : {'[', ' ', '\t', '\v', '\f', '\x1a', '\x08', '\x0e', 'k'}) {
        std::string text(at, 'k');
        text += breaks;
        text += marked;
        text += std::string(70, 'v');
        texts.push_back(text);
      }
    }
  }
  return texts;
}

TEST(LineScanTest, BlockEdgesGiveTheLineByLineStarts) {
  for (const std::string& text : EdgeTexts()) {
    for (size_t from : {size_t{0}, size_t{3}}) {
      if (from > text.size()) continue;
      EXPECT_EQ(MarkedStarts(text, from), MarkedStartsLineByLine(text, from))
          << "from " << from << " in " << testing::PrintToString(text);
    }
  }
}

TEST(LineScanTest, RandomTextsGiveTheLineByLineStarts) {
  // Mostly the bytes the scanner looks for, so that every pattern of them
  // meets every block position.
  const std::string alphabet = "\r\n[ \tk=\v\f\x1a\x08\x0e";
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 300, 'k');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(MarkedStarts(text, 0), MarkedStartsLineByLine(text, 0))
        << testing::PrintToString(text);
  }
}

TEST(LineScanTest, LineSplitWithEqualsMatchesNextLineAndFind) {
  // Signs and NULs before, at and after a break on either side of a 16-byte
  // edge, and lines with none.
  std::mt19937 random(16);
  const std::string alphabet("\r\n=kkkkkk\0", 11);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, 'k');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string_view rest = text;
    std::string_view expected_rest = text;
    while (!expected_rest.empty()) {
      std::string_view expected = NextLine(&expected_rest);
      size_t equals = 0;
      bool holds_nul = false;
      std::string_view line = NextLineWithEquals(&rest, &equals, &holds_nul);
      ASSERT_EQ(line.data(), expected.data()) << testing::PrintToString(text);
      ASSERT_EQ(line.size(), expected.size()) << testing::PrintToString(text);
      ASSERT_EQ(rest.data(), expected_rest.data()) << testing::PrintToString(text);
      ASSERT_EQ(equals, expected.find('=')) << testing::PrintToString(text);
      ASSERT_EQ(holds_nul, expected.find('\0') != std::string_view::npos)
          << testing::PrintToString(text);
    }
    ASSERT_TRUE(rest.empty());
  }
}

}  // namespace
}  // namespace fltsim::ini
