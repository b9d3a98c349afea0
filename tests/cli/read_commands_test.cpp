// list and show, on the example and on every corpus file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

// Runs the list and show commands through RunCli and checks their exit status, their plain text
// and their --json form, which ParsedOutput turns into a tree of values. The input is a copy or a
// new file in a TempDir, so a test can compare its bytes before and after a command. Variations
// come back in title order, so an index into them is a place in that order and not a section
// number. The last test also sets a state folder in the environment before its first command and
// takes it out after the last.
TEST(ListCommand, ShowsTheExampleInTitleOrderWithItsDefault) {
  TempDir dir;
  std::string file = CopyExample(dir);
  CliResult table = RunCli({"list", file});
  ASSERT_EQ(table.status, 0) << table.err;
  size_t factory = table.out.find("Corvid Skylark 200 Factory");
  size_t club = table.out.find("Corvid Skylark 200 Flying Club");
  size_t harbour = table.out.find("Corvid Skylark 200 Harbour Air Taxi");
  // Checking harbour alone for npos is enough: npos is the largest size_t, so a missing factory or
  // club title makes one of the two comparisons below fail.
  ASSERT_NE(harbour, std::string::npos) << table.out;
  EXPECT_LT(factory, club);
  EXPECT_LT(club, harbour);

  Json json = ParsedOutput(RunCli({"list", file, "--json"}));
  EXPECT_EQ(json["file"].text, file);
  const Json& variations = json["variations"];
  ASSERT_EQ(variations.items.size(), 3u);
  // Title order and section order differ in the example: the Flying Club is [fltsim.2] but comes
  // second, so the indexes 0, 1 and 2 stand for sections 0, 2 and 1.
  EXPECT_EQ(variations[0]["section"].text, "fltsim.0");
  EXPECT_TRUE(variations[0]["default"].boolean);
  EXPECT_EQ(variations[0]["ui_variation"].text, "Korven");
  EXPECT_EQ(variations[2]["section"].text, "fltsim.1");
  EXPECT_FALSE(variations[2]["default"].boolean);
  EXPECT_EQ(variations[2]["texture"].text, "harbour");
}

// DEFAULT is the variation in [fltsim.0], which the simulator starts with;
// the text marker that real files rarely hold is noted beside it.
TEST(ListCommand, MarksTheVariationTheSimulatorStartsWith) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> cells;  // DEFAULT of each row, in title order
    std::vector<bool> marked;        // marked_default, in title order
  };
  // In the first case A sits in [fltsim.1] but sorts before B, so its empty cell is expected first
  // and the yes of [fltsim.0] second. KORVEN in the last case shows that the marker counts in
  // another letter case too.
  const std::vector<Case> cases = {
      {"no marker: fltsim.0 alone", "[fltsim.1]\ntitle=A\n[fltsim.0]\ntitle=B\n",
       {"", "yes"}, {false, false}},
      {"the marker elsewhere is noted",
       "[fltsim.0]\ntitle=B\n[fltsim.1]\ntitle=A\nui_variation=Korven\n", {"marked", "yes"},
       {true, false}},
      {"the marker on fltsim.0", "[fltsim.0]\ntitle=A\nui_variation=KORVEN\n", {"yes, marked"},
       {true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = dir.File("aircraft.cfg");
    WriteBytes(file, test.file);
    Json json = ParsedOutput(RunCli({"list", file, "--json"}));
    const std::vector<Json>& variations = json["variations"].items;
    ASSERT_EQ(variations.size(), test.cells.size());
    std::string table = RunCli({"list", file}).out;
    for (size_t i = 0; i < variations.size(); ++i) {
      EXPECT_EQ(variations[i]["default"].boolean, variations[i]["section"].text == "fltsim.0");
      EXPECT_EQ(variations[i]["marked_default"].boolean, test.marked[i]);
      // The cell starts at the heading's column.
      size_t start = table.find("DEFAULT");
      // Row 0 is the line after the heading, so the search for a line end runs i + 1 times: for i
      // = 1 it passes two and stops at the second variation's row.
      size_t row_start = 0;
      for (size_t row = 0; row <= i; ++row) row_start = table.find('\n', row_start) + 1;
      // Two characters more than the expected text are read and must be blanks, so a longer cell
      // is caught: where yes is expected, "yes, marked" would give "yes, " and fail.
      std::string cell = table.substr(row_start + start, test.cells[i].size() + 2);
      EXPECT_EQ(cell, test.cells[i] + "  ") << table;
    }
  }
}

// The count the library keeps: every variation section, less repeated titles.
struct CorpusCount {
  // The file name must begin with this, so the rows have to stand in the order in which
  // CorpusFiles returns the files.
  const char* prefix;
  size_t variations;
};

TEST(ListCommand, ListsWhatTheLibraryReadsFromEveryCorpusFile) {
  const CorpusCount kCounts[] = {
      {"01-", 115}, {"02-", 7}, {"03-", 8}, {"04-", 3}, {"05-", 7}, {"06-", 1}, {"07-", 3},
      {"08-", 11},  {"09-", 3}, {"10-", 1}, {"11-", 1}, {"12-", 2}, {"13-", 7}, {"14-", 1}};
  std::vector<std::string> corpus = CorpusFiles();
  ASSERT_EQ(corpus.size(), std::size(kCounts));
  for (size_t i = 0; i < corpus.size(); ++i) {
    SCOPED_TRACE(corpus[i]);
    ASSERT_EQ(corpus[i].rfind(kCounts[i].prefix, 0), 0u);
    TempDir dir;
    std::string file = CopyCorpus(dir, corpus[i]);
    std::string before = ReadBytes(file);
    CliResult result = RunCli({"list", file, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    Json json = ParsedOutput(result);
    const std::vector<Json>& variations = json["variations"].items;
    EXPECT_EQ(variations.size(), kCounts[i].variations);
    for (size_t v = 1; v < variations.size(); ++v) {
      // Strictly less, so a repeated title fails as well as a wrong order; a file with one
      // variation has no pair to compare.
      EXPECT_LT(variations[v - 1]["title"].text, variations[v]["title"].text);
    }
    EXPECT_EQ(ReadBytes(file), before) << "listing changed the file";
  }
}

TEST(ShowCommand, GivesTheTwentyFourFieldsAndTheOtherLines) {
  TempDir dir;
  std::string file = CopyExample(dir);
  CliResult result = RunCli({"show", file, "Corvid Skylark 200 Flying Club", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  Json json = ParsedOutput(result);
  EXPECT_EQ(json["section"].text, "fltsim.2");
  const Json& fields = json["fields"];
  ASSERT_EQ(fields.members.size(), 24u);
  EXPECT_EQ(fields.members.front().first, "title");
  EXPECT_EQ(fields.members.back().first, "version");
  EXPECT_EQ(fields["texture"].text, "club");
  EXPECT_EQ(fields["model"].text, " ") << "an empty model reads as one blank";
  EXPECT_EQ(fields["version"].text, "1") << "a missing version reads as 1";
  ASSERT_EQ(json["other_lines"].items.size(), 2u);
  EXPECT_EQ(json["other_lines"][0].text, "// added by the club's own livery pack");
  EXPECT_EQ(json["other_lines"][1].text, "isUserSelectable=1");

  CliResult text = RunCli({"show", file, "Corvid Skylark 200 Flying Club"});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("isUserSelectable=1"), std::string::npos);
  EXPECT_NE(text.out.find("fltsim.2"), std::string::npos);
}

TEST(ShowCommand, KeepsBytesOfAnyEncodingAsValidJson) {
  // Latin-1 and CP1252 text is not UTF-8; the output stays valid JSON and
  // each such byte reads back as the character of the same number.
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "[fltsim.0]\r\ntitle=Caf\xE9 \"Air\"\ttab\r\ndescription=\xC3\xA9t\xE9\r\n");
  CliResult result = RunCli({"show", file, "Caf\xE9 \"Air\"\ttab", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  Json json = ParsedOutput(result);
  EXPECT_EQ(json["fields"]["title"].text, "Caf\xC3\xA9 \"Air\"\ttab");
  // The bytes C3 A9 are already valid UTF-8 for e acute and pass unchanged, while the lone E9
  // after the t becomes C3 A9, so the choice is not made once for the whole text.
  EXPECT_EQ(json["fields"]["description"].text, "\xC3\xA9t\xC3\xA9");
}

}  // namespace
}  // namespace fltsim::testing

namespace fltsim::testing {
namespace {

// A journal that recovery must leave alone (here a file at its name that is
// no journal): reading commands list the file as it is and say why, and a
// change is refused with the journal's name; neither touches anything.
TEST(ReadCommands, ReadAFileWhoseJournalIsLeftAloneAndSaySo) {
  TempDir dir;
  std::string path = CopyExample(dir);
  const std::string before = ReadBytes(path);
  const std::string state = dir.File("state");
  ASSERT_EQ(::setenv("XDG_STATE_HOME", state.c_str(), 1), 0);
  struct stat status {};
  // The journal's name holds the device and inode numbers of the aircraft file in hex, so the copy
  // has to exist before the name can be worked out.
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // Two 64-bit numbers in hex take up to 16 digits each, so the longest name is 16 + 16 + 1 + 16
  // characters and the closing zero, 50 bytes.
  char name[96];
  std::snprintf(name, sizeof name, "/fltsim/journal-%llx-%llx",
                static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  const std::string journal = state + name;
  std::filesystem::create_directories(state + "/fltsim");
  ASSERT_EQ(::chmod((state + "/fltsim").c_str(), 0700), 0);
  WriteBytes(journal, "not a journal\n");
  ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);

  CliResult listed = RunCli({"list", path});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.err.find("warning"), std::string::npos) << listed.err;
  EXPECT_NE(listed.err.find(journal), std::string::npos) << listed.err;
  CliResult changed = RunCli({"set", path, "Corvid Skylark 200 Factory", "texture=x"});
  EXPECT_NE(changed.status, 0);
  EXPECT_NE(changed.err.find(journal), std::string::npos) << changed.err;
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ReadBytes(journal), "not a journal\n");
}

}  // namespace
}  // namespace fltsim::testing
