// The search for "[" against plain line-by-line reading: the same line
// starts, for texts with breaks, blanks and brackets in every arrangement;
// and the line split that finds each line's "=" against NextLine and a
// search.
#include "ini/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

// The lines, from `from`, whose first byte that is not a blank is "[".
std::vector<size_t> BracketStartsLineByLine(std::string_view text, size_t from) {
  std::vector<size_t> starts;
  std::string_view rest = text.substr(from);
  while (!rest.empty()) {
    size_t start = text.size() - rest.size();
    std::string_view line = NextLine(&rest);
    size_t first = 0;
    while (first < line.size() && IsBlankInLine(line[first])) ++first;
    if (first < line.size() && line[first] == '[') starts.push_back(start);
  }
  return starts;
}

std::vector<size_t> BracketStarts(std::string_view text, size_t from) {
  std::vector<size_t> starts;
  VisitBracketLineStarts(text, from, [&starts](size_t start) { starts.push_back(start); });
  return starts;
}

// A break of every kind at positions around the widths a search takes at
// once, then a blank, a bracket or another byte after it.
std::vector<std::string> EdgeTexts() {
  std::vector<std::string> texts = {"", "[a]", " x", "\r", "\n", "\r\n", "\n\r", "\r\r[",
                                    "a\r\n[b]\r\n\tc\r ", std::string(64, 'a') + "\r\n[",
                                    // a CR as the last byte
                                    std::string(63, 'a') + "\r", std::string(127, 'a') + "\r"};
  for (size_t at : {size_t{62}, size_t{63}, size_t{64}, size_t{65}, size_t{127}, size_t{128}}) {
    for (std::string_view breaks : {"\r\n", "\r", "\n", "\n\r", "\r\r\n"}) {
      for (char marked : {'[', ' ', '\t', '\v', '\f', '\x1a', '\x08', '\x0e', 'k'}) {
        std::string text(at, 'k');
        text += breaks;
        text += marked;
        text += "[v";  // a header's bracket after a blank, or not
        text += std::string(70, 'v');
        texts.push_back(text);
      }
    }
  }
  return texts;
}

TEST(LineScanTest, EveryArrangementGivesTheLineByLineStarts) {
  for (const std::string& text : EdgeTexts()) {
    for (size_t from : {size_t{0}, size_t{3}}) {
      if (from > text.size()) continue;
      EXPECT_EQ(BracketStarts(text, from), BracketStartsLineByLine(text, from))
          << "from " << from << " in " << testing::PrintToString(text);
    }
  }
}

TEST(LineScanTest, RandomTextsGiveTheLineByLineStarts) {
  // Mostly the bytes the scanner looks for, in every pattern.
  const std::string alphabet = "\r\n[ \tk=\v\f\x1a\x08\x0e";
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 300, 'k');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(BracketStarts(text, 0), BracketStartsLineByLine(text, 0))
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
