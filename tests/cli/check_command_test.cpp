// check: each kind of finding, and what it says of the corpus and the example.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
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
             "sim=green\n"                 // 19: a sim, so the file uses them
             "[fltsim.5]\n"                // 20
             "title=\n"                    // 21: empty
             "model=jet\n"                 // 22: folder model.jet missing
             "panel=glass\n"               // 23: folder panel.glass missing
             "sound = \"loud\" ; quoted\n"  // 24: folder sound.loud missing
             "[fltsim.6]\n"                // 25
             "title=Yellow\n"              // 26
             "sim=\n"                      // 27: empty
             "sound=Quiet\n");             // 28: folder SOUND.quiet exists
  // Letter case is ignored, as on Windows; the variations without model=
  // use the folder "model".
  for (const char* folder : {"Texture.BLUE", "Model", "SOUND.quiet", "texture.Spare"}) {
    std::filesystem::create_directory(dir.path() / folder);
  }

  CliResult result = RunCli({"check", file, "--json"});
  EXPECT_EQ(result.status, 1);
  Json report = ParsedOutput(result);
  EXPECT_FALSE(report["clean"].boolean);
  // Only fltsim.4 names a sim: the others lack one, reported on the header
  // where there is no sim= line.
  std::vector<Row> expected = {
      {"empty-sim", "fltsim.0", 2},
      {"empty-sim", "fltsim.2", 5},
      {"duplicate-title", "fltsim.2", 6},
      {"missing-texture", "fltsim.2", 7},
      {"unread-section", "fltsim.01", 8},
      {"unread-section", "FLTSIM.0", 10},
      {"unread-section", "fltsim.x", 12},
      {"duplicate-key", "General", 16},
      {"empty-sim", "fltsim.5", 20},
      {"empty-title", "fltsim.5", 21},
      {"missing-model", "fltsim.5", 22},
      {"missing-panel", "fltsim.5", 23},
      {"missing-sound", "fltsim.5", 24},
      {"empty-sim", "fltsim.6", 27},
      {"numbering-gap", "fltsim.1", 0},
      {"numbering-gap", "fltsim.3", 0},
      {"unused-texture", "", 0},
  };
  EXPECT_EQ(Rows(report), expected);
  // What a script acts on is in fields, not only in the message.
  std::map<std::string, std::string> detail;
  for (const Json& finding : report["findings"].items) {
    for (const char* name : {"title", "key", "folder", "fix"}) {
      if (finding.Has(name)) detail[finding["kind"].text + " " + name] = finding[name].text;
    }
  }
  EXPECT_EQ(detail["duplicate-title title"], "Blue");
  EXPECT_EQ(detail["duplicate-key key"], "ATC_TYPE");
  EXPECT_EQ(detail["missing-sound folder"], "sound.loud");
  EXPECT_EQ(detail["unused-texture folder"], "texture.Spare");
  EXPECT_EQ(detail["numbering-gap fix"], "fltsim renumber " + file);

  CliResult text = RunCli({"check", file});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find(file + ":16: [General] duplicate-key: "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("texture.red"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(file + ": 17 problems found\n"), std::string::npos) << text.out;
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

// A folder value that holds a path names it from the aircraft's folder, as
// the simulator resolves it: the trailing dot of "sound." dropped, ".."
// climbing. Only a path that is not there is missing.
TEST(CheckCommand, ResolvesFolderPathsAsTheSimulatorDoes) {
  struct Case {
    const char* name;
    std::string line;            // in [fltsim.0]
    std::string made;            // a folder made, from the aircraft's folder's parent
    std::string missing_folder;  // the finding's folder; empty: none
  };
  const std::vector<Case> cases = {
      {"another aircraft's sound folder", "sound=\\..\\..\\Other\\sound", "Other/sound", ""},
      {"... that is not there", "sound=\\..\\..\\Other\\sound", "", "../Other/sound"},
      {"quoted, commented, another letter case", "panel = \"\\..\\..\\Other\\PANEL\" ; shared",
       "other/panel", ""},
      {"a folder inside one of its own", "sound=sub\\inner", "plane/sound.sub/inner", ""},
      {"\"sound...\" loses every trailing dot", "sound=..\\..\\..\\sound", "sound", ""},
      {"a path climbing higher", "sound=\\..\\..\\..\\sound", "sound", "../../sound"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::filesystem::path aircraft = dir.path() / "plane";
    std::filesystem::create_directories(aircraft / "model");
    if (!test.made.empty()) std::filesystem::create_directories(dir.path() / test.made);
    std::string file = (aircraft / "aircraft.cfg").string();
    WriteBytes(file, "[fltsim.0]\ntitle=T\n" + test.line + "\n");
    Json report = ParsedOutput(RunCli({"check", file, "--json"}));
    std::string missing;
    for (const Json& finding : report["findings"].items) {
      EXPECT_EQ(finding["kind"].text.rfind("missing-", 0), 0u) << finding["message"].text;
      missing = finding["folder"].text;
    }
    EXPECT_EQ(missing, test.missing_folder);
  }
}

// The corpus as a simulator's tree: each file in its own aircraft folder. On
// the bare tree, every texture= names a missing folder (counted by hand:
// corpus 10 also repeats a title, and none has a gap, an unread variation
// section or a repeated key). Then every folder named is made, in another
// letter case, except one texture folder per aircraft, and one folder that
// no variation names is added: exactly those are found, and nothing else.
TEST(CheckCommand, FindsWhatIsPlantedInATreeOfTheCorpus) {
  const std::map<std::string, size_t> kTextures = {
      {"01-", 114}, {"02-", 6}, {"03-", 7}, {"04-", 3}, {"05-", 6}, {"06-", 1}, {"07-", 3},
      {"08-", 11},  {"09-", 3}, {"10-", 2}, {"11-", 0}, {"12-", 0}, {"13-", 7}, {"14-", 1}};
  TempDir dir;
  std::map<std::string, std::string> prefix_of;  // aircraft.cfg path -> corpus prefix
  for (const std::string& name : CorpusFiles()) {
    std::filesystem::path aircraft = dir.path() / "SimObjects" / name.substr(0, 2);
    std::filesystem::create_directories(aircraft);
    WriteBytes((aircraft / "aircraft.cfg").string(), CorpusBytes(name));
    prefix_of[(aircraft / "aircraft.cfg").string()] = name.substr(0, 3);
  }
  std::string tree = (dir.path() / "SimObjects").string();
  auto reports = [&]() {
    CliResult result = RunCli({"check", tree, "--json"});
    std::vector<Json> objects;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      std::string error;
      std::optional<Json> json = ParseJson(line, &error);
      EXPECT_TRUE(json.has_value()) << error << ": " << line;
      if (json) objects.push_back(*json);
    }
    EXPECT_EQ(objects.size(), prefix_of.size()) << result.out;
    return std::make_pair(result.status, objects);
  };

  auto [bare_status, bare] = reports();
  EXPECT_EQ(bare_status, 1);
  std::map<std::string, std::string> skipped;  // file -> the texture folder left missing
  for (const Json& report : bare) {
    const std::string& file = report["file"].text;
    SCOPED_TRACE(file);
    std::map<std::string, size_t> counts;
    for (const Json& finding : report["findings"].items) {
      const std::string& kind = finding["kind"].text;
      ++counts[kind];
      if (kind.rfind("missing-", 0) != 0) continue;
      std::string folder = finding["folder"].text;
      if (kind == "missing-texture" && skipped.count(file) == 0) skipped[file] = folder;
      if (skipped[file] == folder) continue;
      std::string upper;
      for (char c : folder) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::filesystem::create_directories(std::filesystem::path(file).parent_path() / upper);
    }
    const std::string& prefix = prefix_of.at(file);
    EXPECT_EQ(counts["missing-texture"], kTextures.at(prefix));
    EXPECT_EQ(counts["duplicate-title"], prefix == "10-" ? 1u : 0u);
  }
  std::string unused_in = (dir.path() / "SimObjects" / "06" / "aircraft.cfg").string();
  std::filesystem::create_directory(dir.path() / "SimObjects" / "06" / "texture.Spare");

  auto [planted_status, planted] = reports();
  EXPECT_EQ(planted_status, 1);
  for (const Json& report : planted) {
    const std::string& file = report["file"].text;
    SCOPED_TRACE(file);
    std::map<std::string, size_t> counts;
    for (const Json& finding : report["findings"].items) {
      ++counts[finding["kind"].text];
      if (finding["kind"].text == "missing-texture") {
        EXPECT_EQ(finding["folder"].text, skipped[file]);
      }
    }
    counts.erase("missing-texture");
    std::map<std::string, size_t> expected;
    if (prefix_of.at(file) == "10-") expected["duplicate-title"] = 1;
    if (file == unused_in) expected["unused-texture"] = 1;
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(report["clean"].boolean, report["findings"].items.empty());
  }
}

// A small tree: names in any letter case, sim.cfg, a symbolic-link loop, a
// missing path among the paths given. Files are found once each, in the same
// order every time; clean files stay silent.
TEST(CheckCommand, SearchesTreesInAStableOrder) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string kClean = "[fltsim.0]\ntitle=T\nsim=s\n";
  for (const char* file : {"b/aircraft.cfg", "a/AIRCRAFT.CFG", "a/sub/sim.cfg", "a/notes.cfg"}) {
    fs::create_directories((dir.path() / file).parent_path());
    fs::create_directories((dir.path() / file).parent_path() / "model");
    WriteBytes((dir.path() / file).string(), kClean);
  }
  fs::create_directory_symlink("..", dir.path() / "a" / "sub" / "loop");
  WriteBytes((dir.path() / "b" / "aircraft.cfg").string(), kClean + "title=again\n");
  std::string root = dir.path().string();

  CliResult list = RunCli({"list", root, "--titles"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "T\nT\nT\n");
  CliResult check = RunCli({"check", root});
  EXPECT_EQ(check.status, 1);
  std::string b = (dir.path() / "b" / "aircraft.cfg").string();
  EXPECT_EQ(check.out, b + ":4: [fltsim.0] duplicate-key: key \"title\" repeats line 2; readers use "
                       "that one\n" + b + ": 1 problem found\n"
                       "checked 3 files: 1 problem in 1 file\n");

  CliResult json = RunCli({"check", root + "/a", dir.File("missing"), "--json"});
  EXPECT_EQ(json.status, 3);
  std::vector<std::string> files;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);) {
    std::string error;
    std::optional<Json> report = ParseJson(line, &error);
    ASSERT_TRUE(report.has_value()) << error << ": " << line;
    files.push_back((*report)["file"].text + ((*report).Has("error") ? " error" : ""));
  }
  EXPECT_EQ(files, (std::vector<std::string>{root + "/a/AIRCRAFT.CFG", root + "/a/sub/sim.cfg",
                                             dir.File("missing") + " error"}));
}


// 1,500 nested folders (about 3,000 characters of path, within PATH_MAX, so
// that the files found can be read), each beside a second folder, searched
// with fewer descriptors than levels. Both files planted are found, the
// deepest first, as the byte order of names has it.
TEST(CheckCommand, SearchesATreeDeeperThanItsDescriptors) {
  namespace fs = std::filesystem;
  constexpr int kLevels = 1500;
  TempDir dir;
  fs::path folder = dir.path() / "tree";
  fs::create_directory(folder);
  fs::path side;  // the second folder of level 1,000
  for (int level = 1; level <= kLevels; ++level) {
    folder /= "d";
    fs::create_directory(folder);
    fs::create_directory(folder / "e");
    if (level == 1000) side = folder / "e";
  }
  WriteBytes((folder / "aircraft.cfg").string(), "[fltsim.0]\ntitle=Bottom\nsim=s\n");
  WriteBytes((side / "aircraft.cfg").string(), "[fltsim.0]\ntitle=Side\nsim=s\n");

  const char* program = std::getenv("FLTSIM_CLI");
  ASSERT_NE(program, nullptr);
  std::string out = dir.File("out");
  int status = RunShell("ulimit -n 256 && " + ShellQuote(program) + " list " +
                        ShellQuote(dir.File("tree")) + " --titles >" + ShellQuote(out));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(out), "Bottom\nSide\n");
}

// What an import has staged beside a file (an archive's own aircraft.cfg
// among it) is not an aircraft of the tree.
TEST(CheckCommand, LeavesAnImportsStagingOutOfTheTree) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::path aircraft = dir.path() / "tree" / "plane";
  fs::create_directories(aircraft / ".aircraft.cfg.fltsim-staging" / "unpacked");
  WriteBytes((aircraft / "aircraft.cfg").string(), "[fltsim.0]\ntitle=Mine\nsim=s\n");
  WriteBytes((aircraft / ".aircraft.cfg.fltsim-staging" / "unpacked" / "aircraft.cfg").string(),
             "[fltsim.0]\ntitle=Unpacked\nsim=s\n");
  CliResult listed = RunCli({"list", dir.File("tree"), "--titles"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "Mine\n");
}

}  // namespace
}  // namespace fltsim::testing
