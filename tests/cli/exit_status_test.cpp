// What the program reports when it cannot do what it was asked: status 2 for
// a command line it cannot run, 1 for an operation that failed, 3 for a file
// that could not be read, each with one line on stderr, and the file left
// exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

const std::string kTitle = "Corvid Skylark 200 Factory";
// What the directory of an untouched example copy lists. Comparing against it after failed
// commands reveals a backup, a temporary file or a new folder left behind.
const std::string kExampleListing =
    "aircraft.cfg\nmodel\nmodel.floats\ntexture.club\ntexture.factory\ntexture.harbour\n";

TEST(ExitStatus, UsageErrorsGiveTwo) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string before = ReadBytes(file);
  // Where a row names a file, it is the real copy, so the status 2 has to come from the command
  // line and not from a missing file. The row with --json and --titles pairs two options that
  // exclude each other, and --dry-run=yes gives a value to an option that takes none.
  const std::vector<std::vector<std::string>> kUsageErrors = {
      {},
      {"frobnicate", file},
      {"list"},
      {"show", file, kTitle, "extra"},
      {"list", file, "--colour"},
      {"show", file},
      {"add", file},                                       // no --title
      {"add", file, "--title"},                            // no value
      {"add", file, "--title", "A", "--title", "B"},       // twice
      {"add", file, "--title", "A", "--livery", "x"},      // not a field
      {"add", file, "--title", ""},                        // an empty title
      {"add", file, "--title=", "--dry-run"},
      {"list", file, "--json", "--titles"},
      {"help", "frobnicate"},
      {"delete", file},
      {"delete", file, kTitle, "--dry-run=yes"},
      {"replace", file, "fltsim.0", "title", "Corvid"},    // no REPLACEMENT
      {"replace-all", file, "fltsim", "title", "a", "b", "c"},
      {"check"},
  };
  for (const std::vector<std::string>& arguments : kUsageErrors) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, 2);
    // A call without any arguments is held to the status alone; its stderr may be longer than one
    // line.
    if (!arguments.empty()) {
      EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    }
  }
  // The rows share one copy of the example, so a single comparison after the loop covers add,
  // delete and the replace commands together.
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(dir.Listing(), kExampleListing);
}

TEST(ExitStatus, EveryCommandHasHelpAndTheProgramItsVersion) {
  for (const char* command : {"list", "show", "add", "delete", "replace", "replace-all", "check"}) {
    SCOPED_TRACE(command);
    CliResult help = RunCli({command, "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can only match at the start, so this is a prefix test. The space after
    // the command keeps the help of replace-all from passing as that of replace.
    EXPECT_EQ(help.out.rfind(std::string("usage: fltsim ") + command + " ", 0), 0u) << help.out;
    CliResult asked = RunCli({"help", command});
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.out, help.out);
  }
  CliResult add_help = RunCli({"add", "--help"});
  // After add, --version is one of the fields a variation can be given; alone on the command line,
  // as further down, it prints the version of the program.
  for (const char* field : {"--title", "--atc_parking_types", "--selcal_id", "--version"}) {
    EXPECT_NE(add_help.out.find(field), std::string::npos) << field;
  }
  CliResult overview = RunCli({"--help"});
  EXPECT_EQ(overview.status, 0);
  EXPECT_NE(overview.out.find("replace-all"), std::string::npos);
  CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fltsim " FLTSIM_PROJECT_VERSION "\n");
}

TEST(ExitStatus, FailedOperationsGiveOneNamingTheFile) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string before = ReadBytes(file);
  // The path lies inside the scratch directory, where a command could create the file, so the
  // checks after the loop can tell whether add or replace did so.
  std::string missing = dir.File("missing.cfg");
  struct Failure {
    std::vector<std::string> arguments;
    std::string path;    // the file the message must start with
    std::string reason;  // a part of the message
    int status;          // 1 refused, 3 cannot be read
  };
  // The texture.club row hands show a folder in place of a file, which counts as unreadable (3).
  // The rows with a line break in a value also prove that the message stays on one line although
  // the argument does not.
  const std::vector<Failure> kFailures = {
      {{"list", missing}, missing, "no such file", 3},
      {{"show", missing, kTitle}, missing, "no such file", 3},
      {{"check", missing}, missing, "no such file", 3},
      {{"add", missing, "--title", "A"}, missing, "no such file", 3},
      {{"add", missing, "--title", "A", "--dry-run"}, missing, "no such file", 3},
      {{"delete", missing, kTitle}, missing, "no such file", 3},
      {{"replace", missing, "fltsim.0", "title", "a", "b"}, missing, "no such file", 3},
      {{"replace-all", missing, "fltsim", "title", "a", "b"}, missing, "no such file", 3},
      {{"show", dir.File("texture.club"), kTitle}, dir.File("texture.club"), "", 3},
      {{"show", file, "No such livery"}, file, "no variation titled \"No such livery\"", 1},
      {{"delete", file, "No such livery"}, file, "no variation titled \"No such livery\"", 1},
      {{"delete", file, "No such livery", "--dry-run"}, file, "no variation titled", 1},
      {{"add", file, "--title", "A", "--from", "Nobody"}, file, "\"Nobody\"", 1},
      {{"add", file, "--title", "A", "--texture", "two\nlines"}, file, "line break", 1},
      {{"replace", file, "fltsim.0", "no_such_key", "a", "b"}, file, "has no value", 1},
      {{"replace", file, "fltsim.0", "title", "a", "line\nbreak"}, file, "line break", 1},
  };
  for (const Failure& failure : kFailures) {
    SCOPED_TRACE(failure.arguments[0] + " " + failure.arguments[1]);
    CliResult result = RunCli(failure.arguments);
    EXPECT_EQ(result.status, failure.status);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    // The message begins with the path as it was given, followed by a colon and a space, so a user
    // can see which file is meant.
    EXPECT_EQ(result.err.rfind(failure.path + ": ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(failure.reason), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a failed call created the file";
  EXPECT_EQ(dir.Listing(), kExampleListing);
}

TEST(ExitStatus, Utf16FilesAreRefusedWithTheReason) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  std::string text = "[fltsim.0]\r\ntitle=Alpha\r\ntexture=A\r\n";
  std::string utf16 = "\xFF\xFE";
  // Little-endian UTF-16 puts a zero byte after each ASCII character, so 't' becomes 74 00. The
  // braces build a two-character string, zero included. With the two bytes of the byte order mark,
  // the 36 characters of text become 74 bytes.
  for (char c : text) utf16 += std::string{c, '\0'};
  WriteBytes(file, utf16);
  // Reading commands cannot read it (3); changing ones refuse it (1).
  const std::vector<std::pair<std::vector<std::string>, int>> kCommands = {
      {{"list", file}, 3},
      {{"check", file}, 3},
      {{"show", file, "Alpha"}, 3},
      {{"add", file, "--title", "A"}, 1},
      {{"add", file, "--title", "A", "--dry-run"}, 1},
      {{"replace", file, "fltsim.0", "texture", "A", "B"}, 1},
  };
  for (const auto& [arguments, status] : kCommands) {
    // The last argument is in the trace because it tells the two add rows apart: one ends in A,
    // the other in --dry-run.
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, status);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    // The whole message is compared, so reading and changing commands must word the refusal alike
    // even though their statuses differ.
    EXPECT_EQ(result.err, file + ": UTF-16 text, which fltsim does not edit\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadBytes(file), utf16);
}

// On Linux /dev/full opens normally and fails each write with "no space left". Short output may
// sit in a buffer until it is flushed, so status 1 requires that the program notices a failure at
// that late point too.
TEST(ExitStatus, OutputThatCannotBeWrittenGivesOne) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string before = ReadBytes(file);
  // The only changing command here is add, and it runs with --dry-run, so its output is all it has
  // to deliver and the file must stay the same.
  const std::vector<std::vector<std::string>> kWritingCommands = {
      {"list", file},
      {"list", file, "--json"},
      {"show", file, kTitle},
      {"show", file, kTitle, "--json"},
      {"check", file, "--json"},
      {"add", file, "--title", "A", "--dry-run"},
      {"--help"},
  };
  for (const std::vector<std::string>& arguments : kWritingCommands) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 2 ? " " + arguments.back() : ""));
    CliResult result = RunCliWithOutputTo("/dev/full", arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("cannot write the output"), std::string::npos) << result.err;
  }
  EXPECT_EQ(ReadBytes(file), before);
}

// Two situations are tried in turn on one copy: first the directory refuses writing while the file
// is readable, then the directory is open again and the file itself refuses reading.
TEST(ExitStatus, FilesThePermissionsKeepFromUs) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string before = ReadBytes(file);
  namespace fs = std::filesystem;

  // A directory that cannot be written: the backup cannot be made, so the
  // file is not changed at all.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  CliResult backup;
  // This first call finds out whether an unprivileged run is possible at all. The later ones
  // assert it, because by then it has worked once.
  if (!RunCliUnprivileged({"add", file, "--title", "A", "--backup"}, dir.path().string(), &backup)) {
    GTEST_SKIP() << "cannot run without privileges here";
  }
  EXPECT_EQ(backup.status, 1);
  EXPECT_TRUE(IsOneLine(backup.err)) << backup.err;
  EXPECT_EQ(backup.err.rfind(file + ": cannot keep the backup", 0), 0u) << backup.err;
  EXPECT_EQ(ReadBytes(file), before);

  // A file that cannot be read.
  fs::permissions(dir.path(), fs::perms::owner_all);
  // The directory got its write permission back just before, so what fails from here on is due to
  // the file alone.
  fs::permissions(file, fs::perms::none);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"list", file}, {"add", file, "--title", "A"},
        {"replace", file, "fltsim.0", "title", "a", "b"}}) {
    SCOPED_TRACE(arguments[0]);
    CliResult result;
    ASSERT_TRUE(RunCliUnprivileged(arguments, dir.path().string(), &result));
    // The changing commands also give 3 here, unlike for UTF-16 text, where they give 1: there the
    // content is refused, here it cannot be read in the first place.
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_EQ(result.err.rfind(file + ": ", 0), 0u) << result.err;
  }
  // check --json still answers in JSON, saying why.
  CliResult json;
  ASSERT_TRUE(RunCliUnprivileged({"check", file, "--json"}, dir.path().string(), &json));
  EXPECT_EQ(json.status, 3);
  Json report = ParsedOutput(json);
  EXPECT_EQ(report["file"].text, file);
  EXPECT_FALSE(report["clean"].boolean);
  // The first letter is left out so that both "Permission denied" and "permission denied" match.
  EXPECT_NE(report["error"].text.find("ermission denied"), std::string::npos) << json.out;
  // Without this, ReadBytes could not open the file either when the tests run as an ordinary user,
  // so it must come before the comparison.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(file), before);
}

}  // namespace
}  // namespace fltsim::testing
