// remove: a livery whole, its variation with the texture folder that no
// other variation uses; the folder goes to the trash unless --purge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

const char kClub[] = "Corvid Skylark 200 Flying Club";

struct RemoveCase {
  const char* name;
  std::string texture;  // the club's texture= before the remove; "" keeps club
  std::vector<std::string> options;
  int status;
  std::string said;        // in the output (status 0) or the error
  bool club_folder_stays;  // texture.club beside the file afterwards
  bool in_trash;           // and a trash entry for it
};

TEST(RemoveCommand, TakesTheVariationWithItsOwnFolder) {
  const std::vector<RemoveCase> cases = {
      {"its own folder goes to the trash",
       "",
       {},
       0,
       "removed \"Corvid Skylark 200 Flying Club\" from [fltsim.2] and moved texture.club to "
       "the trash",
       false,
       true},
      {"--purge deletes it", "", {"--purge"}, 0, "and deleted texture.club", false, false},
      {"a folder another variation uses stays",
       "harbour",
       {},
       0,
       "; texture.harbour stays: [fltsim.1] \"Corvid Skylark 200 Harbour Air Taxi\" uses it too",
       true,
       false},
      {"a folder that is not there",
       "missing",
       {},
       0,
       "; its folder texture.missing was not there",
       true,
       false},
      {"the aircraft's own textures",
       "\"\" ; none",
       {},
       0,
       "it has no texture folder of its own",
       true,
       false},
      {"--dry-run lists what would go",
       "",
       {"--dry-run"},
       0,
       "would move to the trash ",
       true,
       false},
      {"--backup keeps the folder beside the file",
       "",
       {"--backup"},
       0,
       "and kept texture.club as aircraft.cfg.bak.texture.club",
       false,
       false},
  };
  for (const RemoveCase& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    if (!test.texture.empty()) {
      ASSERT_EQ(RunCli({"set", file, kClub, "texture=" + test.texture}).status, 0);
    }
    std::string trash = dir.File("data");
    ASSERT_EQ(::setenv("XDG_DATA_HOME", trash.c_str(), 1), 0);
    std::string before = ReadBytes(file);
    std::vector<std::string> arguments = {"remove", file, kClub};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    CliResult removed = RunCli(arguments);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(removed.status, test.status) << removed.err;
    EXPECT_NE((test.status == 0 ? removed.out : removed.err).find(test.said), std::string::npos)
        << removed.out << removed.err;
    bool dry = test.options == std::vector<std::string>{"--dry-run"};
    EXPECT_EQ(ReadBytes(file) == before, dry);
    EXPECT_EQ(RunCli({"get", file, kClub}).status == 0, dry);
    EXPECT_EQ(fs::exists(dir.path() / "texture.club"), test.club_folder_stays);
    EXPECT_TRUE(fs::exists(dir.path() / "texture.harbour"));
    fs::path info = fs::path(trash) / "Trash" / "info" / "texture.club.trashinfo";
    EXPECT_EQ(fs::exists(info), test.in_trash);
    if (test.in_trash) {
      std::string text = ReadBytes(info.string());
      std::string where = fs::weakly_canonical(dir.path() / "texture.club").string();
      EXPECT_EQ(text.rfind("[Trash Info]\nPath=" + where + "\nDeletionDate=", 0), 0u) << text;
      EXPECT_EQ(text.size(),
                std::string("[Trash Info]\nPath=\nDeletionDate=YYYY-MM-DDThh:mm:ss\n").size() +
                    where.size());
      EXPECT_EQ(
          ReadBytes(
              (fs::path(trash) / "Trash" / "files" / "texture.club" / "texture.cfg").string()),
          ReadBytes((fs::path(FLTSIM_EXAMPLE_AIRCRAFT) / "texture.club" / "texture.cfg").string()));
    }
    // Nothing of the change is left beside the file.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind(".aircraft.cfg.fltsim", 0),
                std::string::npos);
    }
  }
}

TEST(RemoveCommand, ChangesNothingWhenTheFolderCannotGoToTheTrash) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string before = ReadBytes(file);
  WriteBytes(dir.File("data"), "a file where the trash's folder would be");
  ASSERT_EQ(::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1), 0);
  CliResult removed = RunCli({"remove", file, kClub});
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(removed.status, 1);
  EXPECT_NE(removed.err.find("cannot move texture.club to the trash"), std::string::npos)
      << removed.err;
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_TRUE(fs::exists(dir.path() / "texture.club" / "texture.cfg"));
  // delete stays what it was: the section only.
  ASSERT_EQ(RunCli({"delete", file, kClub}).status, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "texture.club" / "texture.cfg"));
}

// A trash that fails once the file is written (every name taken) leaves the
// folder set aside and the journal; the next command moves it to the trash.
// A trash that takes it from its place beside the file (the Recycle Bin)
// leaves it there after the journal's trash record, which alone lets the
// next command take it from there.
TEST(RemoveCommand, KeepsTheFolderUntilTheTrashTakesIt) {
  struct KeptCase {
    const char* name;
    bool put_back;       // the folder back beside the file, as the bin takes it
    bool forget_record;  // the journal's trash record left out
    bool trashed;        // by the next command
  };
  const KeptCase cases[] = {
      {"set aside", false, false, true},
      {"back in place for the bin", true, false, true},
      {"back in place with no trash record", true, true, false},
  };
  for (const KeptCase& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    fs::path trash = dir.path() / "data" / "Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    for (int number = 1; number <= 1000; ++number) {
      std::string name = number == 1 ? "texture.club" : "texture.club." + std::to_string(number);
      WriteBytes((trash / "info" / (name + ".trashinfo")).string(), "taken\n");
    }
    ASSERT_EQ(::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1), 0);
    CliResult removed = RunCli({"remove", file, kClub});
    EXPECT_EQ(removed.status, 1);
    EXPECT_NE(removed.err.find("no free name in the trash for texture.club; it waits in " +
                               dir.path().generic_string() + "/.aircraft.cfg.fltsim-staging/"),
              std::string::npos)
        << removed.err;
    EXPECT_NE(RunCli({"get", file, kClub}).status, 0);
    fs::path aside = dir.path() / ".aircraft.cfg.fltsim-staging" / "old" / "texture.club";
    ASSERT_TRUE(fs::exists(aside / "texture.cfg"));
    fs::path journal = dir.path() / ".aircraft.cfg.fltsim-import";
    std::string records = ReadBytes(journal.string());
    EXPECT_NE(records.find("\ncommitted\ntrash texture.club\n"), std::string::npos) << records;
    if (test.put_back) fs::rename(aside, dir.path() / "texture.club");
    if (test.forget_record) {
      WriteBytes(journal.string(), records.substr(0, records.find("trash texture.club\n")));
      ::chmod(journal.c_str(), 0600);
    }
    fs::remove_all(trash / "info");

    CliResult next = RunCli({"list", file});
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(fs::exists(trash / "files" / "texture.club" / "texture.cfg"), test.trashed);
    EXPECT_EQ(fs::exists(journal), !test.trashed);
    if (test.trashed) {
      EXPECT_EQ(next.err, "");
      std::string info = ReadBytes((trash / "info" / "texture.club.trashinfo").string());
      std::string where = fs::weakly_canonical(dir.path() / "texture.club").string();
      EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + where + "\n", 0), 0u) << info;
      EXPECT_FALSE(fs::exists(dir.path() / "texture.club"));
    } else {
      EXPECT_NE(next.err.find("texture.club that the import replaced is in place again"),
                std::string::npos)
          << next.err;
      EXPECT_TRUE(fs::exists(dir.path() / "texture.club" / "texture.cfg"));
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
