// Livery packages: layout.json rebuilt by `layout` and kept true by every
// changing command, and what `check` says of good and broken packages. The
// packages are made here, a few bytes each; layout.json is compared by
// parsing against the files on disk as stat() gives them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/import_fixtures.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;
using Layout = nlohmann::ordered_json;

// One entry as both sides are compared: the size in bytes and the date in 100 ns ticks. The
// defaulted comparison lets whole maps of these be matched in one EXPECT_EQ, so a wrong size or a
// wrong date fails alike.
struct Listed {
  uint64_t size = 0;
  uint64_t date = 0;
  bool operator==(const Listed&) const = default;
};

// What layout.json must list: every file but the two JSON files, _CVT_/
// and fltsim's side files, with its size and its FILETIME.
std::map<std::string, Listed> FilesOnDisk(const fs::path& root) {
  std::map<std::string, Listed> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // Forward slashes and no leading root, the form in which layout.json writes its paths, so the
    // keys of both maps can be compared directly.
    std::string relative = it->path().lexically_relative(root).generic_string();
    std::string name = it->path().filename().string();
    // Matches on the name alone: ".aircraft.cfg.fltsim-tmp" by its dot and ".fltsim-",
    // "aircraft.cfg.bak.1" by ".bak". A fixture that must be listed may therefore not have ".bak"
    // anywhere in its name.
    bool side = (name[0] == '.' && name.find(".fltsim-") != std::string::npos) ||
                name.find(".bak") != std::string::npos;
    // The two JSON files are compared by their whole relative path, so they are left out at the
    // package root and a file of the same name deeper down would still count.
    if (side || relative == "layout.json" || relative == "manifest.json" || relative == "_CVT_") {
      // Skipping the folder's own entry is not enough: the files inside, such as _CVT_/cache.bin,
      // have ordinary names and would be collected if the iterator went on into it.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    struct stat status {};
    EXPECT_EQ(::stat(it->path().c_str(), &status), 0);
    // Nanoseconds since 1970, kept in a signed 64-bit integer so that the sub-second part survives
    // until the division below.
    int64_t ns = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // FILETIME counts 100 ns ticks from 1601, so the Unix time is divided by 100 and moved by the
    // ticks between 1601 and 1970. A file changed one second after the Unix epoch gets 10000000 +
    // 116444736000000000 = 116444736010000000.
    files[relative] = {static_cast<uint64_t>(status.st_size),
                       static_cast<uint64_t>(ns / 100 + 116444736000000000LL)};
  }
  return files;
}

// Reads layout.json into the same shape as FilesOnDisk. The map drops the order of the entries,
// which tests that care about order must read from the JSON itself. A missing key or a value of
// the wrong type throws, which fails the test.
std::map<std::string, Listed> ListedFiles(const fs::path& root) {
  Layout layout = Layout::parse(ReadBytes((root / "layout.json").string()));
  std::map<std::string, Listed> listed;
  for (const Layout& entry : layout.at("content")) {
    listed[entry.at("path").get<std::string>()] = {entry.at("size").get<uint64_t>(),
                                                   entry.at("date").get<uint64_t>()};
  }
  return listed;
}

// layout.json lists exactly the files on disk, and total_package_size is
// their bytes and the two JSON files'.
void ExpectLayoutTrue(const fs::path& root) {
  std::map<std::string, Listed> on_disk = FilesOnDisk(root);
  // Equality in both directions: an unlisted file, an entry without a file and a wrong size or
  // date each make the maps differ.
  EXPECT_EQ(ListedFiles(root), on_disk);
  // The manifest's own size is part of the total written into it. That works because the number
  // has a fixed width of 20 digits: filling it in does not change the file's length.
  uint64_t total = fs::file_size(root / "layout.json") + fs::file_size(root / "manifest.json");
  for (const auto& [path, file] : on_disk) total += file.size;
  Layout manifest = Layout::parse(ReadBytes((root / "manifest.json").string()));
  std::string digits = std::to_string(total);
  // Pads with zeros on the left: a total of 1234 becomes sixteen zeros and then 1234. The largest
  // uint64_t has 20 digits, so the subtraction cannot go below zero.
  EXPECT_EQ(manifest.at("total_package_size"), std::string(20 - digits.size(), '0') + digits);
}

// The title holds raw UTF-8 bytes so that a rewrite which escapes or alters them shows up, and the
// size starts as 20 zeros, already at its final width.
const char kManifest[] =
    "{\n"
    "  \"dependencies\": [],\n"
    "  \"content_type\": \"AIRCRAFT\",\n"
    "  \"title\": \"Skylark \xC3\x89t\xC3\xA9 livery\",\n"
    "  \"total_package_size\": \"00000000000000000000\"\n"
    "}\n";

// A livery package at `root`: an aircraft.cfg of a base_container, one
// texture folder with its texture.cfg and thumbnail, and a layout that
// `fltsim layout` made true.
fs::path MakePackage(const fs::path& root, const std::string& title = "Skylark Blue") {
  fs::path aircraft = root / "SimObjects" / "Airplanes" / "Skylark_Blue";
  fs::create_directories(aircraft / "TEXTURE.Blue");
  // The base aircraft gets a texture folder but no aircraft.cfg, so the livery's base_container
  // names an aircraft that is not in this tree. The check tests rely on that for their
  // base-container note.
  fs::create_directories(root / "SimObjects" / "Airplanes" / "Skylark" / "TEXTURE");
  WriteBytes((root / "manifest.json").string(), kManifest);
  // Starts with nothing listed, so the `layout` run below has to add all five files written here.
  WriteBytes((root / "layout.json").string(), "{\n    \"content\": []\n}\n");
  WriteBytes((aircraft / "aircraft.cfg").string(),
             "[VARIATION]\nbase_container = \"..\\Skylark\"\n\n[FLTSIM.0]\ntitle = \"" + title +
                 "\"\ntexture = \"Blue\"\nmodel = \"\"\n");
  // The first fallback leads to the Skylark/TEXTURE folder made above. No Other folder exists for
  // the second, yet the "good" case of the check test expects no finding for it.
  WriteBytes((aircraft / "TEXTURE.Blue" / "texture.cfg").string(),
             "[fltsim]\nfallback.1=..\\..\\Skylark\\TEXTURE\nfallback.2=..\\..\\Other\\texture\n");
  WriteBytes((aircraft / "TEXTURE.Blue" / "thumbnail.jpg").string(), "jpg");
  WriteBytes((aircraft / "TEXTURE.Blue" / "BODY.PNG.DDS").string(), "dds");
  WriteBytes((root / "SimObjects" / "Airplanes" / "Skylark" / "TEXTURE" / "x.dds").string(), "x");
  CliResult made = RunCli({"layout", root.string()});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns a path.
  EXPECT_EQ(made.status, 0) << made.err;
  return aircraft / "aircraft.cfg";
}

// Each case goes through a dry run, a real run and a last run that must find nothing to do. Both
// of the first two must print the same expected lines, but the dry run may not touch layout.json.
TEST(LayoutCommand, RebuildsStaleLayoutsAndLeavesFreshOnes) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root)> change;  // after the layout was made true
    std::vector<std::string> said;                     // lines of the output
  };
  const std::vector<Case> cases = {
      {"fresh", [](const fs::path&) {}, {"layout.json: up to date"}},
      {"stale",
       [](const fs::path& root) {
         fs::path texture = root / "SimObjects/Airplanes/Skylark_Blue/TEXTURE.Blue";
         WriteBytes((texture / "NEW.PNG.DDS").string(), "new");           // unlisted
         fs::remove(texture / "BODY.PNG.DDS");                            // listed, gone
         WriteBytes((texture / "thumbnail.jpg").string(), "bigger jpg");  // wrong size
         // Never listed: _CVT_, fltsim's temporary files, journals, backups.
         fs::create_directories(root / "_CVT_");
         WriteBytes((root / "_CVT_/cache.bin").string(), "c");
         fs::path aircraft = root / "SimObjects/Airplanes/Skylark_Blue";
         WriteBytes((aircraft / ".aircraft.cfg.fltsim-tmp").string(), "t");
         WriteBytes((aircraft / ".aircraft.cfg.fltsim-import").string(), "j");
         WriteBytes((aircraft / "aircraft.cfg.bak.1").string(), "b");
         fs::create_directories(aircraft / "aircraft.cfg.bak.texture.Old");
         WriteBytes((aircraft / "aircraft.cfg.bak.texture.Old/a.dds").string(), "o");
       },
       {"added SimObjects/Airplanes/Skylark_Blue/TEXTURE.Blue/NEW.PNG.DDS",
        "removed SimObjects/Airplanes/Skylark_Blue/TEXTURE.Blue/BODY.PNG.DDS",
        "updated SimObjects/Airplanes/Skylark_Blue/TEXTURE.Blue/thumbnail.jpg (size 3 -> 10)"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    fs::path root = dir.path() / "skylark-blue";
    MakePackage(root);
    // Checks the starting point, so that a failure further down belongs to the change or to the
    // rebuild and not to the fixture.
    ExpectLayoutTrue(root);
    std::vector<std::string> order;
    // Kept in a named variable because the loop below walks a part of it; looping over a member of
    // a temporary would leave the reference dangling.
    const Layout made = Layout::parse(ReadBytes((root / "layout.json").string()));
    for (const Layout& entry : made["content"]) {
      order.push_back(entry["path"]);
    }
    test.change(root);
    // Both snapshots are taken after the change and before any run, so they hold the stale state
    // that the dry run must preserve.
    std::string manifest = ReadBytes((root / "manifest.json").string());
    std::string layout = ReadBytes((root / "layout.json").string());

    CliResult dry = RunCli({"layout", root.string(), "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(ReadBytes((root / "layout.json").string()), layout);
    // The command is given a folder below the root and has to find the package that contains it.
    CliResult rebuilt = RunCli({"layout", (root / "SimObjects").string()});  // a folder inside
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
    // The newline added to the search makes the match reach the end of the printed line, while
    // whatever comes before it, such as the path of the package, is left free.
    for (const std::string& line : test.said) {
      EXPECT_NE(dry.out.find(line + "\n"), std::string::npos) << dry.out;
      EXPECT_NE(rebuilt.out.find(line + "\n"), std::string::npos) << rebuilt.out;
    }
    ExpectLayoutTrue(root);
    // Kept entries keep their order; the layout keeps its 4-space indent;
    // the manifest changes in the size's digits only, its UTF-8 unescaped.
    std::string now = ReadBytes((root / "layout.json").string());
    // The 22 characters are the brace and its newline (2), the indented "content" line with its
    // newline (17) and the first three spaces of the next line.
    EXPECT_EQ(now.substr(0, 22), "{\n    \"content\": [\n   ");
    std::vector<std::string> kept;
    const Layout rebuilt_layout = Layout::parse(now);
    for (const Layout& entry : rebuilt_layout["content"]) {
      // Leaves out entries that were not there before. In the stale case NEW.PNG.DDS is dropped
      // here, so that its position does not matter.
      if (std::find(order.begin(), order.end(), entry["path"]) != order.end()) {
        kept.push_back(entry["path"]);
      }
    }
    // The old order without the files that are gone: five entries less BODY.PNG.DDS gives four. It
    // equals the kept list when the survivors were neither lost nor moved.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const std::string& path) { return !fs::exists(root / path); }),
                order.end());
    EXPECT_EQ(kept, order);
    std::string after = ReadBytes((root / "manifest.json").string());
    // Stops here on a different length, since the comparisons below apply offsets found in the old
    // manifest to the new one.
    ASSERT_EQ(after.size(), manifest.size());
    // Index of the first of the 20 digits, just past the quote. Four leading zeros are enough to
    // find it, as these packages are a few hundred bytes.
    size_t digits = manifest.find("\"0000") + 1;
    EXPECT_EQ(after.substr(0, digits), manifest.substr(0, digits));
    EXPECT_EQ(after.substr(digits + 20), manifest.substr(digits + 20));
    // A second run must see its own result as fresh, and the output is compared whole, so no other
    // line may appear.
    EXPECT_EQ(RunCli({"layout", root.string()}).out,
              root.generic_string() + "/layout.json: up to date\n");
  }
}

// A package unpacked from a .zip has times to 2 s: the listed dates of
// files of the same size stay; one further off, or of another size, goes.
TEST(LayoutCommand, KeepsListedDatesWithinTwoSecondsOfTheFiles) {
  TempDir dir;
  fs::path root = dir.path() / "pkg";
  MakePackage(root);
  Layout layout = Layout::parse(ReadBytes((root / "layout.json").string()));
  std::map<std::string, uint64_t> listed;
  // In 100 ns ticks: 1.5 s later, 2 s earlier and 3 s later. The second lies exactly on the limit
  // and must still be kept; the third is beyond it.
  const int64_t shifts[] = {15000000, -20000000, 30000000};
  for (size_t i = 0; i < layout["content"].size(); ++i) {
    Layout& entry = layout["content"][i];
    // Added as signed numbers because one shift is negative. With five entries, 0 and 3 move by
    // 1.5 s, 1 and 4 by -2 s, and 2 by 3 s.
    entry["date"] = static_cast<uint64_t>(entry["date"].get<int64_t>() + shifts[i % 3]);
    listed[entry["path"]] = entry["date"];
  }
  WriteBytes((root / "layout.json").string(), layout.dump(4) + "\n");
  ASSERT_EQ(RunCli({"layout", root.string()}).status, 0);
  std::map<std::string, Listed> now = ListedFiles(root);
  std::map<std::string, Listed> on_disk = FilesOnDisk(root);
  for (size_t i = 0; i < layout["content"].size(); ++i) {
    std::string path = layout["content"][i]["path"];
    // The entry shifted by 3 s must return to the file's own time. The others must keep the
    // shifted date, which shows that they were not simply recomputed.
    EXPECT_EQ(now[path].date, i % 3 == 2 ? on_disk[path].date : listed[path]) << path;
  }
}

TEST(LayoutCommand, RefusesWhatIsNoPackageLayoutAndWritesNothing) {
  TempDir dir;
  fs::path root = dir.path() / "pkg";
  MakePackage(root);
  // Three ways to be wrong: JSON that is cut off, valid JSON whose top level is an array, and an
  // entry that has a path but no size or date.
  for (const char* broken : {"{\"content\": [", "[]", "{\"content\": [{\"path\": \"a\"}]}"}) {
    SCOPED_TRACE(broken);
    WriteBytes((root / "layout.json").string(), broken);
    std::string manifest = ReadBytes((root / "manifest.json").string());
    CliResult refused = RunCli({"layout", root.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("layout.json"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes((root / "layout.json").string()), broken);
    EXPECT_EQ(ReadBytes((root / "manifest.json").string()), manifest);
  }
  // The folder above the package: the search for a package goes upwards from the given path, so
  // one lying below it does not count.
  CliResult outside = RunCli({"layout", dir.path().string()});
  EXPECT_EQ(outside.status, 1);
  EXPECT_NE(outside.err.find("not in a package"), std::string::npos) << outside.err;
}

// Every changing command leaves the package's layout true: aircraft.cfg's
// new size and date, the folders an import adds or replaces.
TEST(PackageWrites, EveryChangingCommandKeepsTheLayoutTrue) {
  // The repaint lives outside the packages, so one copy serves all the cases and the second import
  // at the end.
  TempDir fixtures;
  fs::path repaint = fixtures.path() / "repaint";
  MakeRepaintFolder(repaint);
  std::string archive = fixtures.File("repaint.zip");
  // When no zip can be written, the zip case below imports the folder instead, so the test still
  // runs.
  bool zip = WriteZip(archive, FolderItems(repaint));
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const std::string& file)> words;
  };
  const std::vector<Case> cases = {
      {"import a folder",
       [&](const std::string& f) {
         return std::vector<std::string>{"import", f, repaint.string()};
       }},
      {"import a zip",
       [&](const std::string& f) {
         return std::vector<std::string>{"import", f, zip ? archive : repaint.string()};
       }},
      {"set",
       [](const std::string& f) {
         return std::vector<std::string>{"set", f, "Skylark Blue", "ui_variation=Blue"};
       }},
      {"rename",
       [](const std::string& f) {
         return std::vector<std::string>{"rename", f, "Skylark Blue", "Skylark Bluer"};
       }},
      {"delete with a backup",
       [](const std::string& f) {
         return std::vector<std::string>{"delete", f, "Skylark Blue", "--backup"};
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new package for each case, since every command expects the title "Skylark Blue" that
    // MakePackage writes.
    TempDir dir;
    fs::path root = dir.path() / "pkg";
    std::string file = MakePackage(root).string();
    std::vector<std::string> words = test.words(file);
    std::string layout = ReadBytes((root / "layout.json").string());
    words.push_back("--dry-run");
    CliResult dry = RunCli(words);
    EXPECT_EQ(dry.status, 0) << dry.err;
    // All these commands rewrite aircraft.cfg, so its entry must be announced whichever case runs.
    EXPECT_NE(dry.out.find("layout.json: updated SimObjects/Airplanes/Skylark_Blue/aircraft.cfg"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(ReadBytes((root / "layout.json").string()), layout);
    words.pop_back();
    CliResult changed = RunCli(words);
    // Needed before the layout is checked: a command that failed without writing would leave the
    // old layout true and pass unnoticed.
    ASSERT_EQ(changed.status, 0) << changed.err;
    ExpectLayoutTrue(root);
  }
  // A second import with --replace: the replaced folder's files leave the
  // layout with it (kept as a backup, which is never listed).
  TempDir dir;
  fs::path root = dir.path() / "pkg";
  std::string file = MakePackage(root).string();
  ASSERT_EQ(RunCli({"import", file, repaint.string()}).status, 0);
  // Put into the source after the first import, so finding it in the layout afterwards proves that
  // the second copy was listed.
  WriteBytes((repaint / "texture.polar" / "only-new.dds").string(), "n");
  CliResult replaced = RunCli({"import", file, repaint.string(), "--replace", "--backup"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  ExpectLayoutTrue(root);
  EXPECT_EQ(ListedFiles(root).count("SimObjects/Airplanes/Skylark_Blue/texture.polar/only-new.dds"),
            1u);
}

TEST(PackageWrites, ALayoutThatCannotBeParsedIsReportedAndLeftAlone) {
  TempDir dir;
  fs::path root = dir.path() / "pkg";
  std::string file = MakePackage(root).string();
  WriteBytes((root / "layout.json").string(), "{\"content\": [");
  CliResult set = RunCli({"set", file, "Skylark Blue", "ui_variation=Blue"});
  // The edit and the layout update are separate steps: the first succeeds, the second cannot, and
  // the exit status reports the failure although aircraft.cfg has changed.
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.err.find("changed, but"), std::string::npos) << set.err;
  EXPECT_NE(set.err.find("fltsim layout " + root.string()), std::string::npos) << set.err;
  EXPECT_EQ(ReadBytes((root / "layout.json").string()), "{\"content\": [");
  // Reads the value back to show that the edit itself was kept.
  EXPECT_EQ(RunCli({"get", file, "Skylark Blue", "ui_variation"}).out, "Blue\n");
}

// Counts findings or notes by kind over all the reports, so two missing fallbacks give
// {"missing-fallback", 2}. A report without the member adds nothing, because Json's operator[]
// then gives a null value with no items.
std::map<std::string, int> Kinds(const std::vector<Json>& reports, const char* member) {
  std::map<std::string, int> kinds;
  for (const Json& report : reports) {
    for (const Json& finding : report[member].items) ++kinds[finding["kind"].text];
  }
  return kinds;
}

// Splits the output into one JSON value per line. For "{}\n{}\n" the pieces are 0 to 2 and 3 to 5.
// A line that does not parse fails the test and is left out, so callers check the number of
// reports before they index them.
std::vector<Json> CheckReports(const CliResult& result) {
  std::vector<Json> reports;
  size_t start = 0;
  for (size_t end = result.out.find('\n'); end != std::string::npos;
       start = end + 1, end = result.out.find('\n', start)) {
    std::string error;
    std::optional<Json> json = ParseJson(result.out.substr(start, end - start), &error);
    EXPECT_TRUE(json.has_value()) << error;
    if (json) reports.push_back(*json);
  }
  return reports;
}

TEST(PackageCheck, GoodAndBrokenPackages) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& aircraft)> breakage;
    // The exact count of each kind. An empty map also means that exit status 0 is expected.
    std::map<std::string, int> findings;
  };
  const std::vector<Case> cases = {
      {"good", [](const fs::path&, const fs::path&) {}, {}},
      {"stale layout",
       [](const fs::path&, const fs::path& aircraft) {
         // One finding each: a file the layout does not know, a size that goes from 3 to 6 bytes,
         // and a listed file that is gone.
         WriteBytes((aircraft / "TEXTURE.Blue" / "NEW.DDS").string(), "n");
         WriteBytes((aircraft / "TEXTURE.Blue" / "BODY.PNG.DDS").string(), "longer");
         fs::remove(aircraft / "TEXTURE.Blue" / "texture.cfg");
       },
       {{"layout-unlisted", 1}, {"layout-size", 1}, {"layout-missing", 1}}},
      {"texture.cfg and thumbnail",
       [](const fs::path& root, const fs::path& aircraft) {
         // Neither folder exists, which gives two missing fallbacks, and the numbers jump from 1
         // to 3, which gives the gap.
         WriteBytes((aircraft / "TEXTURE.Blue" / "texture.cfg").string(),
                    "[fltsim]\nfallback.1=..\\..\\Skylark\\Texture.Gone\nfallback.3=..\\texture\n");
         fs::remove(aircraft / "TEXTURE.Blue" / "thumbnail.jpg");
         // Makes the layout true again, so that the edits above do not add layout findings to the
         // expected ones.
         ASSERT_EQ(RunCli({"layout", root.string()}).status, 0);
       },
       {{"fallback-gap", 1}, {"missing-fallback", 2}, {"missing-thumbnail", 1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    fs::path root = dir.path() / "pkg";
    fs::path file = MakePackage(root);
    test.breakage(root, file.parent_path());
    // Given the folder above the package, so the check has to find the package by going down the
    // tree.
    CliResult checked = RunCli({"check", dir.path().string(), "--json"});
    EXPECT_EQ(checked.status, test.findings.empty() ? 0 : 1) << checked.out << checked.err;
    std::vector<Json> reports = CheckReports(checked);
    ASSERT_EQ(reports.size(), 2u) << checked.out;  // the file and the layout
    EXPECT_EQ(reports[0]["package"].text, root.string());
    EXPECT_EQ(reports[1]["file"].text, (root / "layout.json").string());
    EXPECT_EQ(Kinds(reports, "findings"), test.findings) << checked.out;
    // No model beside the livery: its base aircraft's, not in the tree.
    EXPECT_EQ(Kinds(reports, "notes"), (std::map<std::string, int>{{"base-container", 1}}));
    // Each layout finding must carry the command that repairs it. The loop has nothing to do in
    // the cases where the layout is true.
    for (const Json& finding : reports[1]["findings"].items) {
      EXPECT_EQ(finding["fix"].text, "fltsim layout " + root.string());
    }
  }
}

TEST(PackageCheck, CommunityFolderWithTwoPackagesOfOneTitleAndTheirBase) {
  TempDir dir;
  fs::path community = dir.path() / "Community";
  // Both packages take the default title, which is the clash this test is about.
  fs::path first = MakePackage(community / "blue-one");
  fs::path second = MakePackage(community / "blue-two");
  // The base aircraft in a third package: now checked there.
  fs::path base = community / "skylark" / "SimObjects" / "Airplanes" / "Skylark";
  fs::create_directories(base / "model");
  WriteBytes((base / "aircraft.cfg").string(), "[fltsim.0]\ntitle=Skylark\nmodel=\n");
  WriteBytes((community / "skylark" / "manifest.json").string(), "{}");
  WriteBytes((community / "skylark" / "layout.json").string(), "{\"content\": []}");
  // The hand-written layout is empty, so it must be rebuilt or the check below would count
  // unlisted files as problems too.
  ASSERT_EQ(RunCli({"layout", (community / "skylark").string()}).status, 0);

  CliResult checked = RunCli({"check", community.string()});
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_NE(checked.out.find(first.string() +
                             ": [fltsim.0] shared-title: title \"Skylark Blue\" "
                             "is also a title in " +
                             second.string()),
            std::string::npos)
      << checked.out;
  // The clash is reported from both sides, each livery naming the other's file.
  EXPECT_NE(checked.out.find(second.string() +
                             ": [fltsim.0] shared-title: title \"Skylark Blue\" "
                             "is also a title in " +
                             first.string()),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("note: base-container: model, panel and sound come from the base "
                             "aircraft ..\\Skylark, checked there"),
            std::string::npos)
      << checked.out;
  // Three aircraft.cfg files, two liveries and the base, and one layout per package. The two
  // problems are the shared titles; the base-container notes are not counted.
  EXPECT_NE(checked.out.find("checked 3 files and 3 package layouts: 2 problems in 2 files\n"), std::string::npos)
      << checked.out;

  // A modular aircraft's livery.cfg: one note, and nothing else.
  fs::path livery = base / "liveries" / "blue" / "livery.cfg";
  fs::create_directories(livery.parent_path());
  WriteBytes(livery.string(), "[General]\nname=Blue\n");
  // The new livery.cfg has to be listed first, or it would be a layout finding of its own.
  ASSERT_EQ(RunCli({"layout", (community / "skylark").string()}).status, 0);
  CliResult modular = RunCli({"check", livery.string(), "--json"});
  // A note alone does not make the check fail.
  EXPECT_EQ(modular.status, 0) << modular.out;
  std::vector<Json> reports = CheckReports(modular);
  ASSERT_FALSE(reports.empty());
  // Looks at the first report alone, the one for livery.cfg, whatever reports follow it.
  EXPECT_EQ(Kinds({reports[0]}, "notes"), (std::map<std::string, int>{{"modular-aircraft", 1}}));

  // list --json names the package too.
  Json listed = ParsedOutput(RunCli({"list", first.string(), "--json"}));
  // The package is the root that holds layout.json, not the aircraft folder the listed file lies
  // in.
  EXPECT_EQ(listed["package"].text, (community / "blue-one").string());
}

}  // namespace
}  // namespace fltsim::testing
