// Titles and values in a file of 8-bit text (Latin-1, CP1252), typed in
// UTF-8 on the command line: found by one rule by every command, written
// in the file's own bytes, shown as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

const char kLatin1File[] =
    "[fltsim.0]\r\ntitle=F-G\xC9T\xC9\r\nsim=s\r\nui_variation=Bleu\r\n\r\n"
    "[fltsim.1]\r\ntitle=Other\r\nsim=s\r\n";
const char kTyped[] = "F-G\xC3\x89T\xC3\x89";  // "F-GÉTÉ" in UTF-8

TEST(EightBitText, CommandsFindWriteAndShowTheFilesText) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // FILE goes after the command
    int status;
    std::string said;     // in stdout (status 0) or stderr
    std::string written;  // in the file afterwards; empty: the file unchanged
  };
  const std::vector<Case> cases = {
      {"show by the typed title", {"show", kTyped}, 0, "title              F-G\xC9T\xC9\n", ""},
      {"show by section", {"show", "--section", "fltsim.0"}, 0, "ui_variation", ""},
      {"get", {"get", kTyped, "ui_variation"}, 0, "Bleu\n", ""},
      {"set writes Latin-1 bytes",
       {"set", kTyped, "ui_variation=\xC3\x89t\xC3\xA9"},
       0,
       "set 1 key",
       "ui_variation=\xC9t\xE9\r\n"},
      {"and CP1252 ones",
       {"set", kTyped, "description=\xE2\x82\xAC 5"},
       0,
       "set 1 key",
       "description=\x80 5\r\n"},
      {"a character the file cannot hold is refused",
       {"set", kTyped, "atc_id=\xCE\xA9mega"},
       1,
       "U+03A9",
       ""},
      {"add writes the title in the file's bytes",
       {"add", "--title", "Caf\xC3\xA9"},
       0,
       "added \"Caf\xC3\xA9\" as [fltsim.",
       "title=Caf\xE9\r\n"},
      {"rename says the titles as text",
       {"rename", kTyped, "F-GABC"},
       0,
       "renamed \"F-G\xC3\x89T\xC3\x89\" to \"F-GABC\"",
       "title=F-GABC\r\n"},
      {"delete by the typed title", {"delete", kTyped}, 0, "deleted \"F-G\xC3\x89T\xC3\x89\"", ""},
      {"delete by section", {"delete", "--section", "fltsim.1"}, 0, "deleted \"Other\"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = dir.File("aircraft.cfg");
    WriteBytes(file, kLatin1File);
    std::vector<std::string> arguments = {test.arguments[0], file};
    arguments.insert(arguments.end(), test.arguments.begin() + 1, test.arguments.end());
    CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, test.status) << result.err;
    const std::string& said = test.status == 0 ? result.out : result.err;
    EXPECT_NE(said.find(test.said), std::string::npos) << said;
    EXPECT_EQ(said.find("\\u00"), std::string::npos) << said;
    std::string after = ReadBytes(file);
    if (test.arguments[0] == "delete") {
      EXPECT_NE(after, kLatin1File);
    } else if (test.written.empty()) {
      EXPECT_EQ(after, kLatin1File);
    } else {
      EXPECT_NE(after.find(test.written), std::string::npos) << after;
    }
  }
}

// The JSON's exact bytes, which scripts may compare: valid UTF-8 as it is,
// any other byte (and DEL) as the \u escape of its number, in ASCII.
TEST(EightBitText, JsonSpellsEachByteOneWay) {
  struct Case {
    const char* name;
    std::string value;  // description= in the file
    std::string json;   // its JSON string, without the quotes
  };
  const std::vector<Case> cases = {
      {"Latin-1", "Caf\xE9", "Caf\\u00e9"},
      {"UTF-8, up to four bytes", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"both in one value", "\xC3\xA9t\xE9", "\xC3\xA9t\\u00e9"},
      {"CP1252", "\x80 5 \x96", "\\u0080 5 \\u0096"},
      {"a cut or overlong sequence", "\xE2\x82 \xC0\x80", "\\u00e2\\u0082 \\u00c0\\u0080"},
      {"quotes, backslashes, tab", "a \"b\" \\ \tc", "a \\\"b\\\" \\\\ \\tc"},
      {"control characters and DEL", "a\x01\x08\x0C\x1F\x7Fz", "a\\u0001\\b\\f\\u001f\\u007fz"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = dir.File("aircraft.cfg");
    WriteBytes(file, "[fltsim.0]\ntitle=T\ndescription=" + test.value + "\n");
    CliResult result = RunCli({"get", file, "T", "description", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "{\"file\":\"" + file + "\",\"section\":\"fltsim.0\",\"values\":{" +
                              "\"description\":\"" + test.json + "\"}}\n");
    ParsedOutput(result);
  }
}

// Columns line up by characters, not bytes.
TEST(EightBitText, ListColumnsCountCharacters) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file,
             "[fltsim.0]\ntitle=\xC3\x89t\xC3\xA9\nui_variation=Q0\n[fltsim.1]\ntitle=Ab\n"
             "ui_variation=Q1\n");
  CliResult table = RunCli({"list", file});
  ASSERT_EQ(table.status, 0) << table.err;
  std::vector<size_t> columns;  // of UI_VARIATION's value on each line, in characters
  size_t begin = 0;
  while (begin < table.out.size()) {
    size_t end = table.out.find('\n', begin);
    std::string line = table.out.substr(begin, end - begin);
    begin = end + 1;
    size_t characters = 0;
    size_t at = columns.empty() ? line.find("UI_VARIATION") : line.find('Q');
    for (size_t i = 0; i < at && at != std::string::npos; ++i) {
      characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    }
    columns.push_back(characters);
  }
  ASSERT_EQ(columns.size(), 3u) << table.out;
  EXPECT_EQ(columns[0], columns[1]) << table.out;
  EXPECT_EQ(columns[1], columns[2]) << table.out;
}

}  // namespace
}  // namespace fltsim::testing
