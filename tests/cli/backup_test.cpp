// --backup: a copy only when the file changes, FILE.bak then FILE.bak.N, and
// never a write through whatever stands at a backup's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_files.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

CliResult AddWithBackup(const std::string& file, const std::string& title) {
  return RunCli({"add", file, "--title", title, "--backup"});
}

TEST(Backup, OnlyWhenTheFileChangesAndNumberedWithoutOverwriting) {
  TempDir dir;
  std::string file = CopyExample(dir);
  std::string first = ReadBytes(file);

  // A refused change and a change that changes nothing keep no copy.
  EXPECT_EQ(RunCli({"delete", file, "No such livery", "--backup"}).status, 1);
  EXPECT_EQ(RunCli({"replace-all", file, "fltsim", "title", "no such text", "x", "--backup"}).status,
            0);
  EXPECT_EQ(ReadBytes(file), first);
  EXPECT_FALSE(fs::exists(file + ".bak"));

  ASSERT_EQ(AddWithBackup(file, "Aa one").status, 0);
  std::string second = ReadBytes(file);
  ASSERT_EQ(AddWithBackup(file, "Aa two").status, 0);
  std::string third = ReadBytes(file);
  EXPECT_EQ(ReadBytes(file + ".bak"), first);
  EXPECT_EQ(ReadBytes(file + ".bak.1"), second);

  // After a gap the next number follows the highest one.
  WriteBytes(file + ".bak.7", "kept\n");
  ASSERT_EQ(AddWithBackup(file, "Aa three").status, 0);
  EXPECT_EQ(ReadBytes(file + ".bak.8"), third);
  EXPECT_EQ(ReadBytes(file + ".bak.7"), "kept\n");
  EXPECT_EQ(ReadBytes(file + ".bak"), first);
  EXPECT_EQ(dir.Listing().find("fltsim-tmp"), std::string::npos) << dir.Listing();
}

// What someone who can write the folder plants at the backup's name: the
// program must leave it, and whatever it points to, untouched, and keep its
// copy under the next name.
TEST(Backup, NeverWritesThroughWhatIsPlantedAtItsName) {
  struct Planted {
    const char* name;
    std::function<void(const std::string& at, const std::string& victim)> plant;
    bool victim_exists;
  };
  const std::vector<Planted> kPlanted = {
      {"symbolic link", [](const std::string& at, const std::string& victim) {
         fs::create_symlink(victim, at);
       }, true},
      {"dangling symbolic link", [](const std::string& at, const std::string& victim) {
         fs::create_symlink(victim, at);
       }, false},
      {"hard link", [](const std::string& at, const std::string& victim) {
         fs::create_hard_link(victim, at);
       }, true},
  };
  for (const Planted& planted : kPlanted) {
    SCOPED_TRACE(planted.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    std::string before = ReadBytes(file);
    std::string victim = dir.File("victim.txt");
    if (planted.victim_exists) WriteBytes(victim, "precious\n");
    planted.plant(file + ".bak", victim);

    ASSERT_EQ(AddWithBackup(file, "Aa new").status, 0);
    EXPECT_EQ(ReadBytes(file + ".bak.1"), before);
    EXPECT_TRUE(fs::is_symlink(file + ".bak") || fs::hard_link_count(file + ".bak") == 2);
    if (planted.victim_exists) {
      EXPECT_EQ(ReadBytes(victim), "precious\n");
    } else {
      EXPECT_FALSE(fs::exists(victim)) << "the link's target was created";
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
