// set, get, rename and renumber, and how every command that takes a
// variation finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

// CR LF, Latin-1 (0xE9 is e acute), a comment and a key the library does
// not know: what a value edit must keep.
const char kLatin1File[] =
    "; \xE9" "cole de pilotage\r\n"
    "[fltsim.0]\r\n"
    "title=Avion \xE9" "cole\r\n"
    "texture=ecole\r\n"
    "atc_id = F-ABCD\r\n"
    "isUserSelectable=1\r\n"
    "\r\n"
    "[fltsim.1]\r\n"
    "title=Club\r\n"
    "texture=club\r\n";

// expected starts as the bytes of the file and gets by hand the same edits that the commands make,
// so comparing whole files also catches a change of line end, encoding or spacing elsewhere.
TEST(ValueCommands, SetGetRenameEditInPlaceOnACrlfLatin1File) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, kLatin1File);
  // The title as list --json prints it, which a script passes back.
  std::string printed = ParsedOutput(RunCli({"list", file, "--json"}))["variations"][0]["title"].text;
  // The file holds the single byte E9, while JSON gives the UTF-8 pair C3 A9; the set below has to
  // find the title by that second form. The literal is split because the c of cole is a hex digit
  // and would be read as part of the escape.
  ASSERT_EQ(printed, "Avion \xC3\xA9" "cole");

  CliResult set = RunCli({"set", file, printed, "atc_id=F-WXYZ", "atc_heavy=0"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "set 2 keys of [fltsim.0]\n");
  std::string expected = kLatin1File;
  // The text "atc_id = F-ABCD" is 15 characters long; the blanks around its equals sign must
  // survive the new value.
  expected.replace(expected.find("atc_id = F-ABCD"), 15, "atc_id = F-WXYZ");
  // The search finds the line end after isUserSelectable=1, and + 2 steps over that CR LF, so the
  // new key is expected as the last line of its section, before the blank line, with a CR LF of
  // its own.
  expected.insert(expected.find("\r\n\r\n[fltsim.1]") + 2, "atc_heavy=0\r\n");
  EXPECT_EQ(ReadBytes(file), expected);

  CliResult got = RunCli({"get", file, "--section", "fltsim.0", "atc_id", "isUserSelectable"});
  EXPECT_EQ(got.out, "F-WXYZ\n1\n");
  Json json = ParsedOutput(RunCli({"get", file, "Club", "--json"}));
  EXPECT_EQ(json["values"]["texture"].text, "club");
  CliResult missing = RunCli({"get", file, "Club", "atc_id"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, file + ": [fltsim.1] has no key atc_id\n");

  // The new title is given as Latin-1 bytes, and the file must hold those same bytes and not their
  // UTF-8 form.
  CliResult renamed = RunCli({"rename", file, "Club", "Club \xE9t\xE9", "--json"});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(ParsedOutput(renamed)["section"].text, "fltsim.1");
  expected.replace(expected.find("title=Club"), 10, "title=Club \xE9t\xE9");
  EXPECT_EQ(ReadBytes(file), expected) << "a rename changes one line, numbering kept";
}

TEST(ValueCommands, RefusedValueEditsChangeNothing) {
  struct Refused {
    std::vector<std::string> arguments;  // after the file
    int status;
    const char* reason;
  };
  // Status 2 goes with arguments that are wrong in themselves, a missing = or one key given twice,
  // where a and A count as the same key; status 1 goes with a request that is refused for what it
  // asks. Setting title= meets the same test for a taken title as rename.
  const Refused kRefused[] = {
      {{"rename", "Club", "Avion \xE9" "cole"}, 1, "already has the title"},
      {{"rename", "Club", " Club"}, 1, "blank"},
      {{"rename", "Club", "\"Club\""}, 1, "quotes"},
      {{"set", "Club", "title=Avion \xE9" "cole"}, 1, "already has the title"},
      {{"set", "Club", "[x=1"}, 1, "cannot set"},
      {{"set", "Club", "texture"}, 2, "KEY=VALUE"},
      {{"set", "Club", "a=1", "A=2"}, 2, "twice"},
      {{"set", "--section", "fltsim.7", "a=1"}, 1, "no variation in a section [fltsim.7]"},
      {{"set", "Clubs", "a=1"}, 1, "nearest: \"Club\""},
  };
  for (const Refused& refused : kRefused) {
    TempDir dir;
    std::string file = dir.File("aircraft.cfg");
    WriteBytes(file, kLatin1File);
    // The file name goes in after the command word: {"rename", "Club", " Club"} runs as rename,
    // file, "Club", " Club".
    std::vector<std::string> arguments = {refused.arguments[0], file};
    arguments.insert(arguments.end(), refused.arguments.begin() + 1, refused.arguments.end());
    SCOPED_TRACE(refused.arguments[0] + " " + refused.arguments.back());
    CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, refused.status);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(refused.reason), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(file), kLatin1File);
  }
}

TEST(VariationChoice, TitlesMatchExactlyThenWithoutQuotesAndComment) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file,
             "[fltsim.0]\n"
             "title='\"Open Skyway 146-200 DCX\" ; Variation name'\n"
             "[fltsim.1]\n"
             "title=Open Skyway 146-200 DCY ; second\n"
             "[fltsim.2]\n"
             "title=\"Twin\" ; the first\n"
             "[fltsim.3]\n"
             "title=Twin ; the second\n");
  struct Case {
    const char* given;
    const char* section;  // empty: refused
    const char* reason;
  };
  // An exact match comes first, so the full text of [fltsim.2] picks it although plain Twin fits
  // two sections. Twin equals no title as written, and with quotes and comments taken off it
  // equals those of [fltsim.2] and [fltsim.3], so it is refused and not settled by order. The
  // outer single quotes of the first title are not part of what has to be given.
  const Case kCases[] = {
      {"\"Open Skyway 146-200 DCX\" ; Variation name", "fltsim.0", ""},
      {"Open Skyway 146-200 DCX", "fltsim.0", ""},
      {"\"Open Skyway 146-200 DCX\"", "fltsim.0", ""},
      {"Open Skyway 146-200 DCY", "fltsim.1", ""},
      {"\"Twin\" ; the first", "fltsim.2", ""},
      {"Twin", "", "matches several variations ([fltsim.2], [fltsim.3])"},
      {"Open Skyway 146-200", "", "nearest: \"\\\"Open Skyway 146-200 DCX\\\" ; Variation name\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    CliResult result = RunCli({"get", file, c.given, "--json"});
    if (*c.section != '\0') {
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(ParsedOutput(result)["section"].text, c.section);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
  }
}

TEST(RenumberCommand, MendsAGapAndPutsTheChosenOneFirst) {
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file,
             "[general]\n"
             "atc_type=CORVID\n"
             "\n"
             "[fltsim.0]\n"
             "title=Bravo\n"
             "ui_variation=Bravo\n"
             "\n"
             "[fltsim.2]\n"
             "title=Alpha\n"
             "atc_heavy=1\n"
             "\n"
             "[fltsim.5]\n"
             "title=Charlie\n");
  std::filesystem::create_directory(dir.path() / "model");  // check looks for it too
  // The numbers 0, 2 and 5 leave gaps, and check must fail here for its success after the renumber
  // to mean something.
  ASSERT_EQ(RunCli({"check", file}).status, 1);
  CliResult renumbered = RunCli({"renumber", file});
  ASSERT_EQ(renumbered.status, 0) << renumbered.err;
  EXPECT_EQ(renumbered.out, "renumbered 3 variations from [fltsim.0] (\"Bravo\")\n");
  EXPECT_EQ(RunCli({"check", file}).status, 0) << RunCli({"check", file}).out;
  auto section_of = [&](const char* title) {
    return ParsedOutput(RunCli({"get", file, title, "--json"}))["section"].text;
  };
  EXPECT_EQ(section_of("Bravo"), "fltsim.0");
  EXPECT_EQ(section_of("Alpha"), "fltsim.1");
  EXPECT_EQ(section_of("Charlie"), "fltsim.2");
  EXPECT_EQ(RunCli({"get", file, "Alpha", "atc_heavy"}).out, "1\n");

  ASSERT_EQ(RunCli({"renumber", file, "--default", "Charlie"}).status, 0);
  EXPECT_EQ(section_of("Charlie"), "fltsim.0");
  // Behind the chosen one the others follow by title: Bravo held [fltsim.0] and Alpha [fltsim.1]
  // before, yet Alpha now comes ahead of Bravo.
  EXPECT_EQ(section_of("Alpha"), "fltsim.1");
  EXPECT_EQ(section_of("Bravo"), "fltsim.2");
  // Charlie was written without ui_variation, and the empty line shows that moving to [fltsim.0]
  // does not give it the value of Bravo, which was there before.
  EXPECT_EQ(RunCli({"get", file, "Charlie", "ui_variation"}).out, "\n");
  EXPECT_EQ(ReadBytes(file).rfind("[general]\natc_type=CORVID\n", 0), 0u);

  std::string before = ReadBytes(file);
  CliResult unknown = RunCli({"renumber", file, "--default", "Delta"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(ReadBytes(file), before);
}

// The block a readme tells users to paste, [fltsim.x] and its kin, is
// adopted by renumber when it holds a title: check names the fix, and after
// it check no longer finds the section.
TEST(RenumberCommand, AdoptsPastedSectionsThatHoldATitle) {
  struct Case {
    const char* name;
    std::string pasted;                  // after [fltsim.0] "Alpha"
    int status;
    std::vector<std::string> titles;     // in section order afterwards
    std::vector<std::string> unread;     // sections check still finds unread
  };
  // Adopted blocks are numbered by title and not by their place in the file: Zulu is pasted before
  // Bravo but ends as [fltsim.2], after Bravo in [fltsim.1]. One title that is already taken makes
  // the renumber fail with the file unchanged.
  const std::vector<Case> cases = {
      {"a signed [fltsim.x]", "[fltsim.x]\ntitle=Pasted\n// by J. Doe\ntexture=p\n", 0,
       {"Alpha", "Pasted"}, {}},
      {"[FLTSIM.?] and [fltsim.#] together", "[FLTSIM.?]\ntitle=Zulu\n[fltsim.#]\ntitle=Bravo\n",
       0, {"Alpha", "Bravo", "Zulu"}, {}},
      {"no title: left as it is", "[fltsim.x]\nsim=skylark\n", 0, {"Alpha"}, {"fltsim.x"}},
      {"a title the file has already", "[fltsim.x]\ntitle=Alpha ; again\n", 1, {"Alpha"},
       {"fltsim.x"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = dir.File("aircraft.cfg");
    WriteBytes(file, "[fltsim.0]\ntitle=Alpha\n\n" + test.pasted);
    Json found = ParsedOutput(RunCli({"check", file, "--json"}));
    for (const Json& finding : found["findings"].items) {
      if (finding["kind"].text != "unread-section") continue;
      // The fix is offered for a section with a title even when that title is taken, as in the
      // last case, where renumber then refuses. A section without a title gets no fix, since
      // renumber leaves it as it is.
      bool titled = test.pasted.find("title=") != std::string::npos;
      EXPECT_EQ(finding.Has("fix"), titled) << finding["section"].text;
      if (titled) {
        EXPECT_EQ(finding["fix"].text, "fltsim renumber " + file);
      }
    }
    std::string before = ReadBytes(file);
    CliResult renumbered = RunCli({"renumber", file});
    EXPECT_EQ(renumbered.status, test.status) << renumbered.err;
    if (test.status != 0) {
      EXPECT_EQ(ReadBytes(file), before);
    } else if (test.titles.size() > 1) {
      EXPECT_NE(renumbered.out.find("adopted ["), std::string::npos) << renumbered.out;
    }
    // The place in titles is the section number expected, so this checks the order and that the
    // numbers run from 0 without a gap.
    for (size_t i = 0; i < test.titles.size(); ++i) {
      Json got = ParsedOutput(RunCli({"get", file, test.titles[i], "--json"}));
      EXPECT_EQ(got["section"].text, "fltsim." + std::to_string(i)) << test.titles[i];
    }
    std::vector<std::string> unread;
    Json after = ParsedOutput(RunCli({"check", file, "--json"}));
    for (const Json& finding : after["findings"].items) {
      if (finding["kind"].text == "unread-section") unread.push_back(finding["section"].text);
    }
    EXPECT_EQ(unread, test.unread);
  }
  // What the pasted block held beyond the fields stays with it.
  TempDir dir;
  std::string file = dir.File("aircraft.cfg");
  WriteBytes(file, "[fltsim.0]\ntitle=Alpha\n[fltsim.x]\ntitle=Pasted\nisUserSelectable=1\n");
  ASSERT_EQ(RunCli({"renumber", file}).status, 0);
  EXPECT_EQ(RunCli({"get", file, "Pasted", "isUserSelectable"}).out, "1\n");
}

}  // namespace
}  // namespace fltsim::testing
