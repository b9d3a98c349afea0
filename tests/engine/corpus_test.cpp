// Real aircraft.cfg files: parsing and saving gives every byte back, and one
// edit changes one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/document.h"
#include "support/temp_dir.h"

namespace fltsim::ini {
namespace {

using fltsim::testing::CorpusBytes;
using fltsim::testing::CorpusFiles;

// Lines with their endings, so that a changed ending counts as a change.
std::vector<std::string> LinesWithEndings(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A CR and LF together are one ending, while a lone CR or LF ends a line by itself:
    // "a\r\nb\rc" gives "a\r\n", "b\r" and "c". A last line without an ending runs to the end of
    // the text, so the pieces joined give the text back.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') end += 2;
    else end += 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The first name in file order that has something after the dot, or an empty string if there is
// none. Just these three spellings of the prefix are matched.
std::string FirstVariation(const Document& doc) {
  for (const std::string& name : doc.SectionNames()) {
    if (name.size() > 7 && (name.substr(0, 7) == "fltsim." || name.substr(0, 7) == "FLTSIM." ||
                            name.substr(0, 7) == "Fltsim.")) {
      return name;
    }
  }
  return {};
}

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, SavesBackByteIdentical) {
  const std::string bytes = CorpusBytes(GetParam());
  EXPECT_EQ(Document::Parse(bytes).Text(), bytes);
}

TEST_P(CorpusTest, SettingOneValueChangesOnlyItsLine) {
  const std::string bytes = CorpusBytes(GetParam());
  Document doc = Document::Parse(bytes);
  std::string section = FirstVariation(doc);
  ASSERT_FALSE(section.empty());
  // SetValue adds a line for a missing key, which would break the line count below, so the key
  // must exist first.
  ASSERT_TRUE(doc.GetValue(section, "title").has_value());
  ASSERT_TRUE(doc.SetValue(section, "title", "Edited title").ok());

  std::vector<std::string> before = LinesWithEndings(bytes);
  std::vector<std::string> after = LinesWithEndings(doc.Text());
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    EXPECT_NE(after[i].find("Edited title"), std::string::npos) << after[i];
  }
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(doc.GetValue(section, "title"), "Edited title");
}

TEST_P(CorpusTest, RemovingOneSectionKeepsEveryOtherByte) {
  const std::string bytes = CorpusBytes(GetParam());
  Document doc = Document::Parse(bytes);
  std::string section = FirstVariation(doc);
  ASSERT_TRUE(doc.RemoveSection(section));
  std::string after = doc.Text();
  // What is left is the original with one contiguous run of bytes cut out.
  size_t prefix = 0;
  while (prefix < after.size() && after[prefix] == bytes[prefix]) ++prefix;
  // With AABBCC cut to AACC the common prefix is 2, so the last 2 bytes of each must agree.
  EXPECT_EQ(bytes.substr(bytes.size() - (after.size() - prefix)), after.substr(prefix));
  // A title may still be found when a later section has the same name; it is a failure only if the
  // number of sections did not drop either.
  EXPECT_FALSE(doc.GetValue(section, "title").has_value() &&
               Document::Parse(bytes).SectionNames().size() == doc.SectionNames().size());
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                           // gtest needs unique test names, so the first two characters of each
                           // file name must differ from those of the others.
                           return "file" + file.param.substr(0, 2);
                         });

}  // namespace
}  // namespace fltsim::ini
