// What a call does with files that a killed save, another user or the user
// left at the names fltsim's side files use: only what fltsim itself made
// for this user is removed or applied, and a journal that must be left alone
// stops a writing call with its name, while a reading call reads the file as
// it is. Another user may create files in a shared folder, but never in the
// caller's own state directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/posix_io.h"
#include "reliability/reliability_support.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr char kFile[] = "[fltsim.0]\ntitle=Kept\n";
constexpr uid_t kOtherUser = 65534;

struct Scene {
  Scene() {
    EXPECT_EQ(::mkdir(state.c_str(), 0700), 0);
    EXPECT_EQ(::mkdir(journals.c_str(), 0700), 0);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    WriteBytes(path, kFile);
  }
  ~Scene() { ::unsetenv("XDG_STATE_HOME"); }

  // A journal, whole and in fltsim's format, whose old bytes would replace
  // the file: its present bytes are the journal's new ones, as if a save of
  // them had been cut short.
  std::string PlantedJournal() const {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    platform::JournalRecord record{platform::IdentityOf(status), path, "planted", kFile};
    return platform::JournalHeader(record) + "planted" + kFile;
  }
  std::string JournalPath() const {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return platform::JournalPathIn(journals, platform::IdentityOf(status));
  }
  std::string Temporary() const { return dir.File(".aircraft.cfg.fltsim-tmp"); }
  std::string Record() const {
    return platform::TemporaryRecordPathIn(journals, platform::ResolveTarget(Temporary().c_str()));
  }

  TempDir dir;
  std::string state = dir.File("state");
  std::string journals = state + "/fltsim";
  std::string path = dir.File("aircraft.cfg");
};

void Make(const std::string& at, const std::string& bytes, mode_t mode = 0600,
          uid_t owner = ::geteuid()) {
  WriteBytes(at, bytes);
  EXPECT_EQ(::chmod(at.c_str(), mode), 0);
  EXPECT_EQ(::chown(at.c_str(), owner, owner), 0);
}

struct Case {
  const char* what;
  // Puts it there; returns the path that must stay or go.
  std::function<std::string(Scene&)> make;
  bool removed;
  bool save_works;  // a save takes a name of its own beside what it cannot remove
  bool needs_root;  // to make a file of another user's
};

TEST(LeftoverFilesTest, OnlyWhatFltsimMadeForThisUserIsRemovedOrApplied) {
  const Case cases[] = {
      {"a killed save's temporary file, with its record",
       [](Scene& s) {
         Make(s.Temporary(), "half a save");
         Make(s.Record(), "");
         return s.Temporary();
       },
       true, true, false},
      {"the user's own file at the temporary file's name",
       [](Scene& s) {
         Make(s.Temporary(), "mine", 0644);
         return s.Temporary();
       },
       false, true, false},
      {"another user's file at the temporary name, though recorded",
       [](Scene& s) {
         Make(s.Temporary(), "theirs", 0600, kOtherUser);
         Make(s.Record(), "");
         return s.Temporary();
       },
       false, true, true},
      {"a directory at the temporary name",
       [](Scene& s) {
         ::mkdir(s.Temporary().c_str(), 0755);
         Make(s.Record(), "");
         return s.Temporary();
       },
       false, true, false},
      {"a link at the temporary name",
       [](Scene& s) {
         EXPECT_EQ(::symlink("aircraft.cfg", s.Temporary().c_str()), 0);
         Make(s.Record(), "");
         return s.Temporary();
       },
       false, true, false},
      {"a journal planted beside the file, where journals used to be",
       [](Scene& s) {
         std::string beside = s.dir.File(".aircraft.cfg.fltsim-journal");
         Make(beside, s.PlantedJournal());
         return beside;
       },
       false, true, false},
      {"a journal in the state directory cut short (its writer died at once)",
       [](Scene& s) {
         Make(s.JournalPath(), "fltsim rollback jou");
         return s.JournalPath();
       },
       true, true, false},
      {"a journal in the state directory of another user's",
       [](Scene& s) {
         Make(s.JournalPath(), s.PlantedJournal(), 0600, kOtherUser);
         return s.JournalPath();
       },
       false, false, true},
      {"a journal in the state directory that others may read",
       [](Scene& s) {
         Make(s.JournalPath(), s.PlantedJournal(), 0644);
         return s.JournalPath();
       },
       false, false, false},
      {"a journal in the state directory with a second name",
       [](Scene& s) {
         Make(s.JournalPath(), s.PlantedJournal());
         EXPECT_EQ(::link(s.JournalPath().c_str(), s.dir.File("second").c_str()), 0);
         return s.JournalPath();
       },
       false, false, false},
      {"a link at the journal's name",
       [](Scene& s) {
         std::string elsewhere = s.dir.File("elsewhere");
         Make(elsewhere, s.PlantedJournal());
         EXPECT_EQ(::symlink(elsewhere.c_str(), s.JournalPath().c_str()), 0);
         return s.JournalPath();
       },
       false, false, false},
      {"a file at the journal's name that is not a journal",
       [](Scene& s) {
         Make(s.JournalPath(), "[fltsim.0]\ntitle=Someone else's\n");
         return s.JournalPath();
       },
       false, false, false},
      {"a journal in a state directory that others may write",
       [](Scene& s) {
         Make(s.JournalPath(), s.PlantedJournal());
         EXPECT_EQ(::chmod(s.journals.c_str(), 0777), 0);
         return s.JournalPath();
       },
       false, true, false},
  };
  for (const Case& test : cases) {
    if (test.needs_root && ::geteuid() != 0) continue;
    SCOPED_TRACE(test.what);
    Scene scene;
    const std::string leftover = test.make(scene);

    // A reading call never writes, and reads the file as it is.
    platform::FileLock reader;
    std::string contents;
    ASSERT_TRUE(reader
                    .Acquire(scene.path.c_str(), platform::FileLock::Check::kNone,
                             platform::FileLock::Then::kRead)
                    .ok());
    ASSERT_TRUE(reader.Recover(platform::FileLock::Use::kRead).ok());
    ASSERT_TRUE(reader.Read(&contents).ok());
    EXPECT_EQ(contents, kFile);
    reader.Release();

    platform::FileLock writer;
    Status saved = writer.Acquire(scene.path.c_str(), platform::FileLock::Check::kNone,
                                  platform::FileLock::Then::kRead);
    if (saved.ok()) saved = writer.Recover(platform::FileLock::Use::kWrite);
    if (saved.ok()) saved = writer.Read(&contents);
    if (saved.ok()) {
      saved = platform::ReplaceFileContents(scene.path.c_str(), {"[fltsim.0]\ntitle=New\n"},
                                            &writer.read_state());
    }
    writer.Release();
    EXPECT_EQ(saved.ok(), test.save_works) << saved.message();
    if (!saved.ok()) {
      EXPECT_NE(saved.message().find(leftover), std::string::npos) << saved.message();
      EXPECT_EQ(ReadBytes(scene.path), kFile);
    }
    struct stat status {};
    EXPECT_EQ(::lstat(leftover.c_str(), &status) != 0, test.removed);
    if (test.removed) {
      EXPECT_NE(::lstat(scene.Record().c_str(), &status), 0) << "record left";
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
