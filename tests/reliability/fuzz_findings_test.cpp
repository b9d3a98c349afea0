// Faults the fuzz targets found, kept as plain tests so that they stay
// mended.
#include <gtest/gtest.h>

#include <string>

#include "fltsim.h"
#include "ini/document.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

// A section added after a last line made of the three bytes of a UTF-8
// byte-order mark, without a line break, was glued to that line: its header
// was no header once saved, and its keys joined the section before.
TEST(FuzzFindingsTest, SectionAddedAfterAByteOrderMarkLineStaysASection) {
  const char* const kTexts[] = {
      "[fltsim.0]\r\xEF\xBB\xBF",
      "[VERSION]\nmajor=1\n\n[GENERAL]\n\xEF\xBB\xBF",
      "[a]\r\n[]\r\xEF\xBB\xBF",
  };
  for (const char* text : kTexts) {
    ini::Document document = ini::Document::Parse(text);
    ASSERT_TRUE(document.SetValue("added", "title", "New").ok());
    std::string saved = document.Text();
    EXPECT_EQ(saved.substr(0, std::string(text).size()), text) << "bytes before changed";
    ini::Document reread = ini::Document::Parse(saved);
    EXPECT_EQ(reread.GetValue("added", "title"), "New") << ::testing::PrintToString(saved);
  }

  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=Alpha\n\n[general]\natc_type=X\n\xEF\xBB\xBF");
  ASSERT_EQ(RunInChild([&] { return AddTitle(path, "Bravo"); }), 1);
  EXPECT_EQ(RunInChild([&] { return ::LoadAllFltSimEntries(path.c_str()); }), 2);
  ini::Document reread = ini::Document::Parse(ReadBytes(path));
  EXPECT_EQ(reread.SectionLines("general"),
            (std::vector<std::string>{"atc_type=X", "\xEF\xBB\xBF", ""}));
}

// A header whose name had blanks before a NUL byte lists a name ending in a
// blank, which a value's lookup (it trims the name asked for) does not find,
// as on the platform; the section's lines, asked under the name as given, do.
TEST(FuzzFindingsTest, EveryListedSectionNameFindsItsSection) {
  const std::string text("[fltsim.0]\r\ntitle=A\r\n[Gener\t\0\0alEngineData]\nx=1\n[ b \0]\n", 55);
  ini::Document document = ini::Document::Parse(text);
  for (const std::string& name : document.SectionNames()) {
    EXPECT_TRUE(document.SectionLines(name).has_value()) << ::testing::PrintToString(name);
  }
}

}  // namespace
}  // namespace fltsim::testing
