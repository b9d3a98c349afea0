// What repaint authors really ship, through import, list and check: signed
// blocks, inline comments, UTF-16 readmes, a whole aircraft.cfg, blocks
// that leave the aircraft's names out or belong to another aircraft.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

// The example's own sim=, so that a block belongs to it.
const char kSim[] = "sim=skylark200\n";

// UTF-16 little-endian with its byte-order mark, as Notepad saves "Unicode".
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  // The braces build a string of exactly two chars, so the zero byte is kept: A becomes 41 00. A
  // zero high byte is right for ASCII input only, and n characters give 2 + 2n bytes.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The aircraft.cfg a repaint ships whole: two of the example's own
// variations (their folders not in the repaint) and the new one.
std::string ShippedAircraftFile(const std::string& new_block) {
  // new_block goes in last, after a blank line, and brings its own heading. The first kSim is
  // wrapped in a std::string because two char pointers cannot be added; the second joins a string
  // that exists by then.
  return "[General]\natc_type=CORVID\n\n[fltsim.0]\ntitle=Corvid Skylark 200 Factory\n" +
         std::string(kSim) +
         "texture=factory\n\n[fltsim.1]\ntitle=Corvid Skylark 200 Harbour Air Taxi\n" + kSim +
         "texture=harbour\n\n" + new_block;
}

// One repaint folder and what importing it must do. Empty strings and lists switch a part off: an
// empty readme means that no readme.txt is written, not an empty one. aircraft_file has a default
// value and stands last, so rows that do not need it can leave it out.
struct SnippetCase {
  const char* name;
  std::string readme;                      // readme.txt of the repaint folder, when not empty
  std::vector<std::string> folders;        // texture folders beside it
  std::vector<std::string> options;        // after the source
  int status;                              // of the import
  std::string said;                        // in its output (status 0) or error
  std::map<std::string, std::string> got;  // key -> value of the variation titled "Blue"
  std::vector<std::string> installed;      // folders beside the aircraft.cfg after it
  std::string aircraft_file = {};          // the repaint's aircraft.cfg, when not empty
};

// Each case imports a repaint folder into a fresh copy of the example and checks the message, the
// values of the new variation, its texture folders and, after a success, the verdict of the check
// command.
TEST(RepaintSnippets, ImportReadsBlocksAsTheSimulatorDoes) {
  // Some rows prove a choice by what they leave out. The block that lacks names does give ui_type,
  // so just ui_manufacturer and ui_typerole are filled from [fltsim.0]. Where a whole aircraft.cfg
  // and a readme both hold Blue, ui_variation stands in the readme alone, so finding it afterwards
  // shows that the readme's block was taken, and the count stays at 1. With --replace the two
  // known variations are no longer skipped, so the missing texture.factory stops the import.
  const std::vector<SnippetCase> cases = {
      {"signed block: // and # lines neither end it nor go into it",
       "Blue repaint\n\n[fltsim.x]\ntitle=Blue\n// painted by J. Doe\n" + std::string(kSim) +
           "# enjoy\ntexture=Blue\nui_variation=Blue\n",
       {"texture.Blue"},
       {},
       0,
       "imported 1 variation and 1 texture folder",
       {{"texture", "Blue"}, {"ui_variation", "Blue"}},
       {"texture.Blue"}},
      {"inline comments: the folder is named without them, the line keeps them",
       "[fltsim.x]\ntitle=Blue ; my repaint\n" + std::string(kSim) +
           "texture=\"N77XX\" ; the folder\n",
       {"texture.N77XX"},
       {},
       0,
       "imported 1 variation and 1 texture folder",
       {{"texture", "\"N77XX\" ; the folder"}},
       {"texture.N77XX"}},
      {"a title that only a comment tells apart is the same title",
       "[fltsim.x]\ntitle=Corvid Skylark 200 Factory ; repainted\n" + std::string(kSim),
       {},
       {},
       1,
       "has the title \"Corvid Skylark 200 Factory\" already",
       {},
       {}},
      {"two blocks, one title for the simulator",
       "[fltsim.x]\ntitle=Blue\n" + std::string(kSim) + "[fltsim.y]\ntitle=\"Blue\" ; again\n" +
           kSim,
       {},
       {},
       1,
       "is also the title of the block at",
       {},
       {}},
      {"names the block leaves out come from fltsim.0",
       "[fltsim.x]\ntitle=Blue\n" + std::string(kSim) + "ui_type=Skylark 200 Floats\n",
       {},
       {},
       0,
       "imported 1 variation; empty ui_manufacturer and ui_typerole taken from [fltsim.0]",
       {{"ui_manufacturer", "Corvid"},
        {"ui_type", "Skylark 200 Floats"},
        {"ui_typerole", "Single Engine Prop"}},
       {}},
      {"a repaint for another aircraft is refused",
       "[fltsim.x]\ntitle=Blue\nsim=jumbo747\n",
       {},
       {},
       1,
       "sim=jumbo747 matches none of the aircraft's variations (they use \"skylark200\"): the "
       "repaint is for another aircraft; --force imports it anyway",
       {},
       {}},
      {"... unless --force",
       "[fltsim.x]\ntitle=Blue\nsim=jumbo747\n",
       {},
       {"--force"},
       0,
       "imported 1 variation",
       {{"sim", "jumbo747"}},
       {}},
      {"a sim in another letter case is the same",
       "[fltsim.x]\ntitle=Blue\nsim=SkyLark200\n",
       {},
       {},
       0,
       "imported 1 variation",
       {{"sim", "SkyLark200"}},
       {}},
      {"a whole aircraft.cfg: the aircraft's own variations are skipped, not their folders needed",
       "",
       {"texture.Blue"},
       {},
       0,
       "imported 1 variation and 1 texture folder; skipped 2 variations the file has already "
       "(--replace replaces them): \"Corvid Skylark 200 Factory\", \"Corvid Skylark 200 Harbour "
       "Air Taxi\"",
       {{"texture", "Blue"}},
       {"texture.Blue"},
       ShippedAircraftFile("[fltsim.2]\ntitle=Blue\n" + std::string(kSim) + "texture=Blue\n")},
      {"... with --replace they are replaced, and need their folders",
       "",
       {"texture.Blue"},
       {"--replace"},
       1,
       "no folder texture.factory",
       {},
       {},
       ShippedAircraftFile("[fltsim.2]\ntitle=Blue\n" + std::string(kSim) + "texture=Blue\n")},
      {"a whole aircraft.cfg and a readme with the block to paste",
       "[fltsim.x]\ntitle=Blue\n" + std::string(kSim) + "texture=Blue\nui_variation=Blue\n",
       {"texture.Blue"},
       {},
       0,
       "imported 1 variation and 1 texture folder; skipped 2",
       {{"ui_variation", "Blue"}},
       {"texture.Blue"},
       ShippedAircraftFile("[fltsim.2]\ntitle=Blue\n" + std::string(kSim) + "texture=Blue\n")},
      {"UTF-16 readme is named as such",
       Utf16("[fltsim.x]\r\ntitle=Blue\r\n"),
       {},
       {},
       1,
       "readme.txt is UTF-16 text",
       {},
       {}},
  };
  for (const SnippetCase& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    fs::path repaint = dir.path() / "repaint";
    fs::create_directories(repaint);
    if (!test.readme.empty()) WriteBytes((repaint / "readme.txt").string(), test.readme);
    if (!test.aircraft_file.empty()) {
      WriteBytes((repaint / "aircraft.cfg").string(), test.aircraft_file);
    }
    // A folder gets a file inside it so that the check after the import can tell a folder copied
    // with its contents from an empty one.
    for (const std::string& folder : test.folders) {
      fs::create_directories(repaint / folder);
      WriteBytes((repaint / folder / "skin.dds").string(), "dds");
    }
    std::string before = ReadBytes(file);
    std::vector<std::string> arguments = {"import", file, repaint.string()};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    CliResult imported = RunCli(arguments);
    EXPECT_EQ(imported.status, test.status) << imported.out << imported.err;
    // The conditional picks one of two strings inside imported, so the reference stays valid as
    // long as imported does. A success reports on the output and a refusal on the error stream.
    const std::string& said = test.status == 0 ? imported.out : imported.err;
    EXPECT_NE(said.find(test.said), std::string::npos) << said;
    // A refused import is all or nothing for the aircraft.cfg: in the --replace row Blue has its
    // folder, yet it must not be added when texture.factory is missing.
    if (test.status != 0) {
      EXPECT_EQ(ReadBytes(file), before);
    }
    for (const auto& [key, value] : test.got) {
      // get finds the variation by Blue even where the title line reads "Blue ; my repaint", and
      // prints the value as the line holds it, with quotes and comment.
      EXPECT_EQ(RunCli({"get", file, "Blue", key}).out, value + "\n") << key;
    }
    for (const std::string& folder : test.installed) {
      EXPECT_TRUE(fs::exists(dir.path() / folder / "skin.dds")) << folder;
    }
    // A successful import must leave a file that check accepts, the one forced in with
    // sim=jumbo747 included.
    if (test.status == 0) {
      CliResult checked = RunCli({"check", file});
      EXPECT_EQ(checked.status, 0) << checked.out;
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
