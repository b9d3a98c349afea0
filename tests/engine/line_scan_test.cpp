// The search for "[" against plain line-by-line reading: the same line
// starts, for texts with breaks, blanks and brackets in every arrangement;
// and the reading of a record's lines against NextLine and ReadKeyLine.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/key_places.h"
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

TEST(LineScanTest, ARecordIsReadLineByLineAsTheRulesReadIt) {
  // Breaks of every kind, signs, NULs, blanks, quotes and comments in every
  // pattern: the record's reading must split and read each line as NextLine
  // and ReadKeyLine do.
  const std::string_view key_names[] = {"k", "kK", "kkk"};
  const KeySet keys(key_names);
  std::mt19937 random(16);
  const std::string alphabet("\r\n=kKkk \t;\"\0", 12);
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 80, 'k');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(testing::PrintToString(text));
    Place values[3];
    std::vector<Place> others;
    bool has_content = ReadKeyPlaces(text, 5, keys, values, &others);

    std::string_view expected_values[3];
    bool found[3] = {false, false, false};
    std::vector<std::string_view> expected_others;
    bool expected_content = false;
    std::string_view rest = text;
    while (!rest.empty()) {
      std::string_view line = NextLine(&rest);
      if (IsBlankLine(line)) continue;
      if (!IsCommentLine(line)) expected_content = true;
      std::string_view key;
      std::string_view value;
      bool has_equals = false;
      int index = -1;
      if (ReadKeyLine(line, &key, &value, &has_equals)) {
        for (int i = 0; i < 3; ++i) {
          if (index < 0 && NamesEqual(key, key_names[i])) index = i;
        }
      }
      if (index < 0) {
        expected_others.push_back(line);
      } else if (!found[index]) {
        found[index] = true;
        expected_values[index] = Unquote(value);
      }
    }
    ASSERT_EQ(has_content, expected_content);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(values[i].found(), found[i]) << i;
      if (!found[i]) continue;
      ASSERT_EQ(values[i].size, expected_values[i].size()) << i;
      if (values[i].size > 0) {
        ASSERT_EQ(values[i].offset, 5 + (expected_values[i].data() - text.data())) << i;
      }
    }
    ASSERT_EQ(others.size(), expected_others.size());
    for (size_t i = 0; i < others.size(); ++i) {
      ASSERT_EQ(others[i].offset, 5 + (expected_others[i].data() - text.data()));
      ASSERT_EQ(others[i].size, expected_others[i].size());
    }
  }
}

}  // namespace
}  // namespace fltsim::ini
