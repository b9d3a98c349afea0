// What a call removes beside the file it works on: only what a save of that
// file left when it was killed, under the two names such a save uses, and
// never something fltsim did not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fltsim.h"
#include "platform/file_system.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr char kFile[] = "[fltsim.0]\ntitle=Kept\n";

struct Case {
  const char* what;
  const char* name;                           // beside aircraft.cfg
  std::function<void(const std::string&)> make;  // puts it there
  bool removed;
};

void Regular(const std::string& path, const std::string& bytes) { WriteBytes(path, bytes); }

TEST(LeftoverFilesTest, OnlyWhatAKilledSaveOfTheFileLeftIsRemoved) {
  const Case cases[] = {
      {"a dead save's temporary file", ".aircraft.cfg.fltsim-tmp",
       [](const std::string& at) { Regular(at, "half a save"); }, true},
      {"a user's file that looks like one", ".aircraft.cfg.fltsim-backup",
       [](const std::string& at) { Regular(at, "mine"); }, false},
      {"another file's temporary file", ".other.cfg.fltsim-tmp",
       [](const std::string& at) { Regular(at, "not this file's"); }, false},
      {"a directory at the temporary name", ".aircraft.cfg.fltsim-tmp",
       [](const std::string& at) { ::mkdir(at.c_str(), 0755); }, false},
      {"a link at the temporary name", ".aircraft.cfg.fltsim-tmp",
       [](const std::string& at) { (void)!::symlink("aircraft.cfg", at.c_str()); }, false},
      {"an empty journal (its writer died at once)", ".aircraft.cfg.fltsim-journal",
       [](const std::string& at) { Regular(at, ""); }, true},
      {"a journal cut short in its header", ".aircraft.cfg.fltsim-journal",
       [](const std::string& at) { Regular(at, "fltsim rollback jou"); }, true},
      {"a journal whose bytes were cut short", ".aircraft.cfg.fltsim-journal",
       [](const std::string& at) {
         Regular(at,
                 "fltsim rollback journal 1 99 0000000000000000 1 2 1\nx[fltsim.0]");
       },
       true},
      {"a file at the journal's name that fltsim did not write", ".aircraft.cfg.fltsim-journal",
       [](const std::string& at) { Regular(at, "[fltsim.0]\ntitle=Someone else's\n"); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TempDir dir;
    std::string path = dir.File("aircraft.cfg");
    WriteBytes(path, kFile);
    std::string leftover = dir.File(test.name);
    test.make(leftover);
    // Any call takes the lock, even one that only reads.
    EXPECT_GE(RunInChild([&] { return ::LoadAllFltSimEntries(path.c_str()) >= 0 ? 1 : 0; }), 1);
    struct stat status {};
    EXPECT_EQ(::lstat(leftover.c_str(), &status) == 0, !test.removed);
    EXPECT_EQ(ReadBytes(path), kFile);
  }
}

// A file fltsim did not write stands at the journal's name: a save that must
// write in place fails with a reason, and neither file changes.
TEST(LeftoverFilesTest, AForeignFileAtTheJournalNameStopsAnInPlaceSave) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, kFile);
  ASSERT_EQ(::link(path.c_str(), dir.File("second-name.cfg").c_str()), 0);
  std::string journal = dir.File(".aircraft.cfg.fltsim-journal");
  WriteBytes(journal, "someone else's");
  platform::FileLock lock;
  ASSERT_TRUE(lock.Acquire(path.c_str()).ok());
  Status saved = platform::ReplaceFileContents(path.c_str(), {"new"});
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.message().find(journal), std::string::npos) << saved.message();
  EXPECT_EQ(ReadBytes(path), kFile);
  EXPECT_EQ(ReadBytes(journal), "someone else's");
}

}  // namespace
}  // namespace fltsim::testing
