// remove: a livery whole, its variation with the texture folder that no
// other variation uses; the folder goes to the trash unless --purge.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fltsim::testing
