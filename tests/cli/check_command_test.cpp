// check: each kind of finding, and what it says of the corpus and the example.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

// kind, section, line (0 when the finding has none).
using Row = std::tuple<std::string, std::string, size_t>;

std::vector<Row> Rows(const Json& report) {
  std::vector<Row> rows;
  for (const Json& finding : report["findings"].items) {
    EXPECT_FALSE(finding["message"].text.empty());
    rows.emplace_back(finding["kind"].text, finding["section"].text,
                      finding.Has("line") ? static_cast<size_t>(finding["line"].number) : 0);
  }
  return rows;
}

TEST(CheckCommand, FindsEachKindOfFault) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file,
             "; line 1\n"
             "[fltsim.0]\n"                // 2
             "title=Blue\n"                // 3
             "texture=blue\n"              // 4: folder Texture.BLUE exists
             "[fltsim.2]\n"                // 5: fltsim.1 is missing
             "title=Blue\n"                // 6: title of fltsim.0 again
             "texture=\"red\" ; newer style\n"  // 7: folder texture.red missing
             "[fltsim.01]\n"               // 8: not read
             "title=Zero one\n"            // 9
             "[FLTSIM.0]\n"                // 10: fltsim.0 again
             "title=Shadow\n"              // 11
             "[fltsim.x]\n"                // 12: not read
             "[General]\n"                 // 13
             "atc_type=A\n"                // 14
             "; atc_type=commented out\n"  // 15: a comment, not a key
             "ATC_TYPE = B\n"              // 16: repeats line 14
             "[fltsim.4]\n"                // 17: fltsim.3 is missing
             "title=Green\n"               // 18
             "texture=\n");                // 19: no folder named
  std::filesystem::create_directory(dir.path() / "Texture.BLUE");

  CliResult result = RunCli({"check", file, "--json"});
  EXPECT_EQ(result.status, 1);
  Json report = ParsedOutput(result);
  EXPECT_FALSE(report["clean"].boolean);
  std::vector<Row> expected = {
      {"duplicate-title", "fltsim.2", 6},
      {"missing-texture", "fltsim.2", 7},
      {"unread-section", "fltsim.01", 8},
      {"unread-section", "FLTSIM.0", 10},
      {"unread-section", "fltsim.x", 12},
      {"duplicate-key", "General", 16},
      {"numbering-gap", "fltsim.1", 0},
      {"numbering-gap", "fltsim.3", 0},
  };
  EXPECT_EQ(Rows(report), expected);

  CliResult text = RunCli({"check", file});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find(file + ":16: [General] duplicate-key: "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("texture.red"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(file + ": 8 problems found\n"), std::string::npos) << text.out;
}

TEST(CheckCommand, CallsTheExampleClean) {
  TempDir dir;
  std::string file = CopyExample(dir);
  CliResult result = RunCli({"check", file});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, file + ": no problems found\n");
  EXPECT_TRUE(ParsedOutput(RunCli({"check", file, "--json"}))["clean"].boolean);

  std::filesystem::remove_all(dir.path() / "texture.harbour");
  CliResult missing = RunCli({"check", file, "--json"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Rows(ParsedOutput(missing)),
            (std::vector<Row>{{"missing-texture", "fltsim.1", 33}}));
}

// What each corpus file truly holds, counted by hand: corpus 10 repeats a
// title; none has a gap, an unread variation section or a repeated key; and
// no texture folder lies beside a copy, so each non-empty texture= is
// reported missing.
TEST(CheckCommand, ReportsWhatEachCorpusFileHolds) {
  const std::map<std::string, std::map<std::string, size_t>> kExpected = {
      {"01-", {{"missing-texture", 114}}},
      {"02-", {{"missing-texture", 6}}},
      {"03-", {{"missing-texture", 7}}},
      {"04-", {{"missing-texture", 3}}},
      {"05-", {{"missing-texture", 6}}},
      {"06-", {{"missing-texture", 1}}},
      {"07-", {{"missing-texture", 3}}},
      {"08-", {{"missing-texture", 11}}},
      {"09-", {{"missing-texture", 3}}},
      {"10-", {{"duplicate-title", 1}, {"missing-texture", 2}}},
      {"11-", {}},
      {"12-", {}},
      {"13-", {{"missing-texture", 7}}},
      {"14-", {{"missing-texture", 1}}},
  };
  for (const std::string& name : CorpusFiles()) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::string file = CopyCorpus(dir, name);
    CliResult result = RunCli({"check", file, "--json"});
    Json report = ParsedOutput(result);
    std::map<std::string, size_t> counts;
    for (const Json& finding : report["findings"].items) ++counts[finding["kind"].text];
    const std::map<std::string, size_t>& expected = kExpected.at(name.substr(0, 3));
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(result.status, expected.empty() ? 0 : 1);
    EXPECT_EQ(report["clean"].boolean, expected.empty());
  }

  TempDir dir;
  std::string file = CopyCorpus(dir, "10-lf-2-variations-spaced-quoted-duplicate-titles.cfg");
  Json report = ParsedOutput(RunCli({"check", file, "--json"}));
  ASSERT_FALSE(report["findings"].items.empty());
  const Json& duplicate = report["findings"][1];
  EXPECT_EQ(duplicate["kind"].text, "duplicate-title");
  EXPECT_EQ(duplicate["section"].text, "fltsim.1");
  EXPECT_NE(duplicate["message"].text.find("fltsim.0"), std::string::npos);
}

}  // namespace
}  // namespace fltsim::testing
