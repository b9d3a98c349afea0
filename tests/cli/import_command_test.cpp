// import: a repaint from a readme, a folder and a .zip, on the example and
// on every corpus file; hostile archives and imports that fail part-way
// change nothing on disk.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/import_fixtures.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

// The file without its [fltsim.N] sections and without trailing blank
// lines: what an import must leave as it was.
std::string OutsideVariations(const std::string& text) {
  // Goes line by line with one flag: a section header sets it, and the lines below follow it until
  // the next header. Text before the first header is kept, and a header of some other kind turns
  // copying on again, so sections that stand between or after the variations survive.
  std::string kept;
  bool skipping = false;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    // A last line without a newline ends at the end of the text. Adding 1 to npos would wrap to 0
    // and the loop would start over without end.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(begin, end - begin);
    begin = end;
    // A header may be indented. A line whose first visible character is not '[' leaves the flag as
    // it is.
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      std::string lower;
      for (char c : line.substr(first)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // "[fltsim." is 8 characters long, so the number starts at index 8. For "[fltsim.12]" the
      // first non-digit is at 10, where the ']' must be. A shorter line gives npos, which the size
      // test below turns away before lower[digits] is read.
      size_t digits = lower.find_first_not_of("0123456789", 8);
      // "[fltsim.]" has no digits (digits is 8) and "[fltsim.07]" has a leading zero, so neither
      // counts as a variation and both are kept. "[fltsim.0]" passes because its zero is the whole
      // number (digits is 9).
      skipping = lower.rfind("[fltsim.", 0) == 0 && digits > 8 && digits < lower.size() &&
                 lower[digits] == ']' && (lower[8] != '0' || digits == 9);
    }
    if (!skipping) kept += line;
  }
  while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back()))) kept.pop_back();
  return kept;
}

// Each block's keys are in the file with their values.
void ExpectRepaintKeys(const std::string& file) {
  // Reads each value back through `get` by title, so the title lookup is tested along with the
  // import. The checks do not stop at the first mismatch, so one run reports every key that
  // differs.
  for (const auto& [title, keys] : RepaintKeys()) {
    for (const auto& [key, value] : keys) {
      CliResult got = RunCli({"get", file, title, key});
      EXPECT_EQ(got.status, 0) << title << " " << key << ": " << got.err;
      EXPECT_EQ(got.out, value + "\n") << title << " " << key;
    }
  }
}

// The number of findings of each kind.
std::map<std::string, size_t> FindingCounts(const std::string& file) {
  std::map<std::string, size_t> counts;
  Json report = ParsedOutput(RunCli({"check", file, "--json"}));
  for (const Json& finding : report["findings"].items) {
    // A new kind starts at zero, and a kind with no findings has no entry at all, which lets
    // callers test for it with count().
    ++counts[finding["kind"].text];
  }
  return counts;
}

// The steps build on each other: the second import is refused only because the first put the
// titles in the file, and the last passes --replace for the same reason.
TEST(ImportCommand, ReadmeWithProseAroundTwoBlocksKeepsEveryKey) {
  TempDir dir;
  std::string file = CopyExample(dir);
  MakeRepaintFolder(dir.path() / "repaint");
  std::string readme = (dir.path() / "repaint" / "readme.txt").string();
  CliResult imported = RunCli({"import", file, readme});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "imported 2 variations; empty ui_manufacturer, ui_type and ui_typerole taken from "
            "[fltsim.0]\n");
  ExpectRepaintKeys(file);
  // A text file brings no folders.
  EXPECT_FALSE(fs::exists(dir.path() / "texture.polar"));

  // The same title again is refused, naming the block's line.
  std::string before = ReadBytes(file);
  CliResult again = RunCli({"import", file, readme});
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(IsOneLine(again.err)) << again.err;
  EXPECT_NE(again.err.find(readme + ":4: [fltsim."), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("--replace"), std::string::npos) << again.err;
  EXPECT_EQ(ReadBytes(file), before);
  // --quiet is expected to leave out the summary line that the first import printed.
  EXPECT_EQ(RunCli({"import", file, readme, "--replace", "--quiet"}).out, "");
}

// The dry run comes first and must leave the disk alone, so that the real import after it starts
// from the same file and `before` serves both.
TEST(ImportCommand, FolderCopiesTextureFoldersAndReportsAsJson) {
  TempDir dir;
  std::string file = CopyExample(dir);
  fs::path repaint = dir.path() / "downloads" / "repaint";
  MakeRepaintFolder(repaint);
  std::string before = ReadBytes(file);

  CliResult dry = RunCli({"import", file, repaint.string(), "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  // The dry run prints the lines it would add with a leading '+'.
  EXPECT_NE(dry.out.find("+isUserSelectable=1"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("would copy " + (repaint / "texture.polar").generic_string()),
            std::string::npos) << dry.out;
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_FALSE(fs::exists(dir.path() / "texture.polar"));

  CliResult imported = RunCli({"import", file, repaint.string(), "--json"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  Json report = ParsedOutput(imported);
  EXPECT_EQ(report["message"].text,
            "imported 2 variations and 2 texture folders; empty ui_manufacturer, ui_type and "
            "ui_typerole taken from [fltsim.0]");
  ASSERT_EQ(report["variations"].items.size(), 2u);
  EXPECT_EQ(report["variations"][0]["title"].text, kPolarTitle);
  EXPECT_EQ(report["folders"].items.size(), 2u);
  // A file one level down shows that subfolders of a texture folder are copied too.
  EXPECT_EQ(ReadBytes((dir.path() / "texture.sunset" / "panel" / "gauge.bmp").string()), "gauge");
  ExpectRepaintKeys(file);
  // The second run of check happens only when the expectation fails, to put its findings in the
  // message.
  EXPECT_TRUE(RunCli({"check", file}).status == 0) << RunCli({"check", file}).out;
  EXPECT_EQ(OutsideVariations(ReadBytes(file)), OutsideVariations(before));
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".fltsim", 0), std::string::npos)
        << "a staging folder was left behind";
  }
}

TEST(ImportCommand, ZipWithTextureFoldersOnEveryCorpusFile) {
  TempDir fixtures;
  MakeRepaintFolder(fixtures.path() / "Skylark Polar+Sunset");
  std::string archive = fixtures.File("repaint.zip");
  // The items are collected before the archive is created in the same folder, so the archive does
  // not contain itself. Their names begin with the repaint's folder, so the import has to find the
  // readme below the archive's top level.
  if (!WriteZip(archive, FolderItems(fixtures.path()))) GTEST_SKIP() << "built without libzip";

  for (const std::string& corpus : CorpusFiles()) {
    SCOPED_TRACE(corpus);
    TempDir dir;
    std::string file = CopyCorpus(dir, corpus);
    // The folder of the repaint's model= (empty: "model"), which check
    // looks for.
    std::filesystem::create_directory(dir.path() / "model");
    std::string before = ReadBytes(file);
    // The baseline is counted after the model folder is made, so that both counts see the same
    // folders and differ only by the import.
    std::map<std::string, size_t> findings = FindingCounts(file);
    // The repaint is for another aircraft than most corpus files: --force.
    CliResult imported = RunCli({"import", file, archive, "--force"});
    if (findings.count("duplicate-title") != 0) {
      // Add refuses such a file, and so does import: nothing changes.
      EXPECT_EQ(imported.status, 1);
      EXPECT_EQ(ReadBytes(file), before);
      // The listing shows that no texture folder was unpacked before the refusal.
      EXPECT_EQ(dir.Listing(), "aircraft.cfg\nmodel\n");
      continue;
    }
    ASSERT_EQ(imported.status, 0) << imported.err;
    ExpectRepaintKeys(file);
    EXPECT_EQ(OutsideVariations(ReadBytes(file)), OutsideVariations(before));
    EXPECT_EQ(ReadBytes(dir.File("texture.polar/skylark_t.dds")), "polar bytes");
    // No new problem: a numbering gap is mended by the rewrite, so counts
    // may only fall.
    // The repaint names a sim, which the newer style's own variations leave
    // out: check then reports those as empty-sim, rightly.
    for (const auto& [kind, count] : FindingCounts(file)) {
      if (kind != "empty-sim") {
        // A kind that was not there before reads as 0 from the map, so even one finding of a new
        // kind fails. Kinds that have gone are not visited, which is fine since counts may fall.
        EXPECT_LE(count, findings[kind]) << kind;
      }
    }
  }
}

// One row of the refusal table. `make` is a plain function pointer, so its lambdas cannot capture
// anything. An empty result means that the fixture could not be built.
struct RefusedImport {
  const char* name;
  const char* reason;  // in the one-line message
  // Makes the sources in `src`, away from the aircraft, and returns them.
  std::vector<std::string> (*make)(const TempDir& src);
};

// Adds the one bad entry after a complete good repaint, so that nothing but that entry gives a
// reason to refuse. The items hold the bytes themselves, and the archive goes in `src`, which
// belongs to the caller and outlives this function. Returns nothing when the archive cannot be
// written.
std::vector<std::string> HostileZip(const TempDir& src, const ZipItem& hostile) {
  TempDir repaint;
  MakeRepaintFolder(repaint.path());
  std::vector<ZipItem> items = FolderItems(repaint.path());
  items.push_back(hostile);
  std::string archive = src.File("hostile.zip");
  if (!WriteZip(archive, items)) return {};
  return {archive};
}

// The octal modes are Unix file types with permissions: 0120000 marks a symbolic link and 0020000
// a character device. A mode of 0 leaves a plain file, so in the first three rows only the name is
// bad.
const RefusedImport kRefusedImports[] = {
    {"an entry that climbs out", "\"..\"",
     [](const TempDir& src) { return HostileZip(src, {"../../escaped.txt", "x", 0}); }},
    {"an absolute entry", "absolute",
     [](const TempDir& src) { return HostileZip(src, {"/tmp/escaped.txt", "x", 0}); }},
    {"a drive letter", "drive letter",
     [](const TempDir& src) { return HostileZip(src, {"C:/escaped.txt", "x", 0}); }},
    {"a symbolic link entry", "symbolic link",
     [](const TempDir& src) { return HostileZip(src, {"texture.polar/link", "/etc", 0120777}); }},
    {"a device entry", "device",
     [](const TempDir& src) { return HostileZip(src, {"texture.polar/dev", "", 0020644}); }},
    {"a missing texture folder", "no folder texture.polar",
     [](const TempDir& src) {
       fs::path repaint = src.path() / "src";
       MakeRepaintFolder(repaint);
       // The readme stays, and its block now names a folder that is not there.
       fs::remove_all(repaint / "texture.polar");
       return std::vector<std::string>{repaint.string()};
     }},
    {"a block without a title", "no title",
     [](const TempDir& src) {
       std::string readme = src.File("untitled.txt");
       WriteBytes(readme, "[fltsim.x]\nsim=skylark200\n");
       return std::vector<std::string>{readme};
     }},
    {"a line with no key", "no key",
     [](const TempDir& src) {
       std::string readme = src.File("nokey.txt");
       // The title is present, so the refusal can only be about the line with nothing before its
       // '='.
       WriteBytes(readme, "[fltsim.x]\ntitle=A\n=1\n");
       return std::vector<std::string>{readme};
     }},
    {"a texture value that climbs out", "does not name one folder",
     [](const TempDir& src) {
       fs::path repaint = src.path() / "up";
       MakeRepaintFolder(repaint);
       // Takes the place of the readme just made, so that this block is the only one read.
       WriteBytes((repaint / "readme.txt").string(), "[fltsim.x]\ntitle=Up\ntexture=../../up\n");
       return std::vector<std::string>{repaint.string()};
     }},
    {"a texture folder that exists", "texture.club exists",
     [](const TempDir& src) {
       fs::path repaint = src.path() / "club";
       // The example already has a texture.club, and the test passes no --replace.
       fs::create_directories(repaint / "texture.club");
       WriteBytes((repaint / "readme.txt").string(), "[fltsim.x]\ntitle=Club two\ntexture=club\n");
       return std::vector<std::string>{repaint.string()};
     }},
    {"a good folder, then a title that exists", "already",
     [](const TempDir& src) {
       fs::path repaint = src.path() / "dup";
       MakeRepaintFolder(repaint);
       std::string readme = src.File("dup.txt");
       WriteBytes(readme, "[fltsim.x]\ntitle=Corvid Skylark 200 Factory\n");
       // The first source would import by itself. The second holds a title of the example, so the
       // tree can only stay unchanged if nothing of the first is put in place before all sources
       // are checked, or if it is taken back.
       return std::vector<std::string>{repaint.string(), readme};
     }},
};

// The sources live in their own scratch directory, so the snapshot of `dir` holds only the
// aircraft and any difference comes from the import.
TEST(ImportCommand, RefusedImportsChangeNothingOnDisk) {
  for (const RefusedImport& refused : kRefusedImports) {
    SCOPED_TRACE(refused.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    TempDir src;
    std::vector<std::string> sources = refused.make(src);
    if (sources.empty()) {
      // A failure and not a skip, and the loop goes on: the rows that need no archive still run.
      ADD_FAILURE() << "cannot build the fixture (libzip?)";
      continue;
    }
    std::map<std::string, std::string> before = TreeSnapshot(dir.path());
    // No options are passed, so neither --force nor --replace can let a source through.
    CliResult result = RunCli([&] {
      std::vector<std::string> arguments = {"import", file};
      arguments.insert(arguments.end(), sources.begin(), sources.end());
      return arguments;
    }());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_EQ(result.err.rfind(file + ": ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(refused.reason), std::string::npos) << result.err;
    EXPECT_EQ(TreeSnapshot(dir.path()), before);
    // The snapshot does not reach outside `dir`. Unpacked in a folder directly under it,
    // "../../escaped.txt" would land beside `dir`, and the absolute entry would land in /tmp, so
    // both places are looked at.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
  }
}

// --replace and the folders of the file's own variations: only a folder
// that no variation the import leaves in place uses is replaced.
struct FolderReplace {
  const char* name;
  const char* readme;  // the repaint's block; its texture.T and model.M folders are made
  std::vector<std::string> options;
  const char* refused;  // in the message; null when the import succeeds
};

const FolderReplace kFolderReplaces[] = {
    {"a new title with another variation's texture folder",
     "[fltsim.x]\ntitle=Club two\ntexture=club\n", {"--replace"},
     "[fltsim.2] \"Corvid Skylark 200 Flying Club\", which this import does not replace"},
    {"the same folder named in other letter case", "[fltsim.x]\ntitle=Club two\ntexture=CLUB\n",
     {"--replace", "--backup"}, "[fltsim.2] \"Corvid Skylark 200 Flying Club\""},
    {"another variation's model folder",
     "[fltsim.x]\ntitle=Floats two\ntexture=floats2\nmodel=floats\n", {"--replace"},
     "[fltsim.1] \"Corvid Skylark 200 Harbour Air Taxi\""},
    {"the replaced variation's own folder",
     "[fltsim.x]\ntitle=Corvid Skylark 200 Flying Club\ntexture=club\n", {"--replace"}, nullptr},
    {"the same, with --backup",
     "[fltsim.x]\ntitle=Corvid Skylark 200 Flying Club\ntexture=club\n", {"--replace", "--backup"},
     nullptr},
};

TEST(ImportCommand, ReplaceNeverTakesAFolderAnotherVariationUses) {
  for (const FolderReplace& replace : kFolderReplaces) {
    SCOPED_TRACE(replace.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    TempDir src;
    WriteBytes(src.File("readme.txt"), replace.readme);
    for (const char* key : {"texture=", "model="}) {
      std::string readme = replace.readme;
      // The newline in front makes the key match only at the start of a line.
      size_t at = readme.find(std::string("\n") + key);
      if (at == std::string::npos) continue;
      // For "[fltsim.x]\ntitle=Club two\ntexture=club\n" the match is at 25 and the value begins
      // at 25 + 1 + 8 = 34. The key without its '=', a dot and the value then make "texture.club".
      size_t begin = at + 1 + std::string(key).size();
      std::string folder = std::string(key, std::string(key).size() - 1) + "." +
                           readme.substr(begin, readme.find('\n', begin) - begin);
      fs::create_directory(src.path() / folder);
      WriteBytes((src.path() / folder / "new.dds").string(), "new bytes");
    }
    std::string before = ReadBytes(file);
    std::map<std::string, std::string> tree = TreeSnapshot(dir.path());
    std::vector<std::string> arguments = {"import", file, src.path().string()};
    arguments.insert(arguments.end(), replace.options.begin(), replace.options.end());
    CliResult result = RunCli(arguments);
    if (replace.refused != nullptr) {
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(IsOneLine(result.err)) << result.err;
      EXPECT_NE(result.err.find(replace.refused), std::string::npos) << result.err;
      // Covers aircraft.cfg and the folders at once, so a backup made before the refusal would
      // show up as well.
      EXPECT_EQ(TreeSnapshot(dir.path()), tree);
      continue;
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir.File("texture.club/new.dds")), "new bytes");
    // The old folder is replaced as a whole, not merged: a file that only the old one had must be
    // gone.
    EXPECT_FALSE(fs::exists(dir.File("texture.club/texture.cfg")));
    // The rows that get this far have either --replace alone or --replace with --backup, so a
    // second option means a backup.
    bool backup = replace.options.size() > 1;
    EXPECT_EQ(fs::exists(dir.File("aircraft.cfg.bak.texture.club")), backup);
    if (backup) {
      EXPECT_EQ(ReadBytes(file + ".bak"), before);
      // Compared with the snapshot taken before the import, since the original path now holds the
      // new folder.
      EXPECT_EQ(ReadBytes(dir.File("aircraft.cfg.bak.texture.club/texture.cfg")),
                tree["texture.club/texture.cfg"]);
      EXPECT_NE(result.out.find("kept the replaced texture.club as aircraft.cfg.bak.texture.club"),
                std::string::npos) << result.out;
    }
    // Matches anywhere in a name, so it also catches names that carry .fltsim after the aircraft
    // file's own name.
    EXPECT_EQ(dir.Listing().find(".fltsim"), std::string::npos) << dir.Listing();
  }
}

// The aircraft sits one level down, so that only its folder loses write permission while the
// snapshot covers the repaint beside it too.
TEST(ImportCommand, ReadOnlyAircraftFolderChangesNothing) {
  TempDir dir;
  fs::path aircraft = dir.path() / "aircraft";
  fs::create_directories(aircraft);
  fs::copy(FLTSIM_EXAMPLE_AIRCRAFT, aircraft, fs::copy_options::recursive);
  std::string file = (aircraft / "aircraft.cfg").string();
  MakeRepaintFolder(dir.path() / "repaint");
  std::map<std::string, std::string> before = TreeSnapshot(dir.path());
  fs::permissions(aircraft, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  CliResult result;
  // Root is not held back by permission bits, so the program must run as another user for the
  // removed write bits to count.
  bool ran = RunCliUnprivileged({"import", file, (dir.path() / "repaint").string()},
                                dir.path().string(), &result);
  // Given back before the skip and the checks, so that the folder can be cleared away whichever
  // way the test ends.
  fs::permissions(aircraft, fs::perms::owner_write, fs::perm_options::add);
  if (!ran) GTEST_SKIP() << "cannot run without privileges here";
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(IsOneLine(result.err)) << result.err;
  EXPECT_NE(result.err.find("cannot write in"), std::string::npos) << result.err;
  EXPECT_EQ(TreeSnapshot(dir.path()), before);
}

}  // namespace
}  // namespace fltsim::testing
