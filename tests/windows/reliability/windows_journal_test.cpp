// What the next call does with what a killed save left: a complete journal
// of this file, in the user's state folder, is written back when the file is
// as that save left it; an incomplete one of ours is dropped; anything else
// (not fltsim's, another file's, a file changed since) is left alone, fails a
// writing call and warns a reading one. A temporary file goes only with the
// record fltsim made before it. A rollback that fails part-way keeps the
// journal for the call after.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "platform/windows_io.h"
#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

using platform::FileIdentity;
using platform::FileLock;
using platform::JournalHeader;
using platform::JournalRecord;

const std::string kOld = "[fltsim.0]\r\ntitle=Old\r\n";
const std::string kNew = "[fltsim.0]\r\ntitle=New, half written\r\n";
const std::string kTorn = "[fltsim.0]\r\ntitle=New, half wr";

std::string JournalBytes(FileIdentity file, const std::string& old_bytes = kOld) {
  JournalRecord record{file, "aircraft.cfg", old_bytes, kNew};
  return JournalHeader(record) + old_bytes + kNew;
}

class WindowsJournalTest : public ::testing::Test {
 protected:
  // A state folder of the test's own, so that no journal outlives it.
  WindowsJournalTest() {
    char saved[MAX_PATH];
    DWORD length = ::GetEnvironmentVariableA("LOCALAPPDATA", saved, MAX_PATH);
    if (length > 0 && length < MAX_PATH) saved_local_app_data = std::string(saved, length);
    ::SetEnvironmentVariableA("LOCALAPPDATA", state_root.path().string().c_str());
    WriteBytes(path, kOld);
    EXPECT_EQ(platform::IdentityOfPath(path.c_str(), true, &identity), DWORD{ERROR_SUCCESS});
    journal = platform::JournalPathIn(state_root.File("fltsim"), identity.index);
    ::CreateDirectoryA(state_root.File("fltsim").c_str(), nullptr);
  }
  ~WindowsJournalTest() override {
    ::SetEnvironmentVariableA("LOCALAPPDATA",
                              saved_local_app_data.empty() ? nullptr : saved_local_app_data.c_str());
  }

  TempDir state_root;
  std::string saved_local_app_data;
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  std::string temporary = dir.File(".aircraft.cfg.fltsim-tmp");
  FileIdentity identity;
  std::string journal;

  bool Exists(const std::string& file) const {
    return ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  Status NextCall(FileLock::Use use = FileLock::Use::kWrite, std::string* warning = nullptr) {
    FileLock lock;
    std::string contents;
    Status status = lock.Acquire(path.c_str(), FileLock::Check::kNone, FileLock::Then::kRead);
    if (status.ok()) status = lock.Recover(use);
    if (status.ok()) status = lock.Read(&contents);
    if (warning != nullptr) *warning = lock.warning();
    return status;
  }
};

TEST_F(WindowsJournalTest, NextCallActsOnWhatItFindsAtTheJournalsName) {
  struct Case {
    const char* name;
    std::string journal;
    std::string file;  // what the file holds when the next call comes
    bool rolled_back;  // else the file stays as it is
    bool kept;         // the journal stays, left alone
  };
  std::string complete = JournalBytes(identity);
  std::string flipped = complete;
  flipped.back() ^= 1;
  FileIdentity other = identity;
  other.index ^= 1;
  const Case cases[] = {
      {"complete", complete, kTorn, true, false},
      {"complete, the file holds its old bytes", complete, kOld, false, false},
      {"empty", "", kTorn, false, false},
      {"header cut short", complete.substr(0, 10), kTorn, false, false},
      {"old bytes cut short", complete.substr(0, complete.size() - 4), kTorn, false, false},
      {"checksum does not match", flipped, kTorn, false, false},
      {"not fltsim's", "my notes about this aircraft\r\n", kTorn, false, true},
      {"another file's identity", JournalBytes(other), kTorn, false, true},
      {"another volume's", JournalBytes({identity.volume ^ 1, identity.index}), kTorn, false, true},
      {"the file was changed since", complete, "[fltsim.0]\r\ntitle=Repaired by hand\r\n", false,
       true},
  };
  for (const Case& c : cases) {
    for (FileLock::Use use : {FileLock::Use::kWrite, FileLock::Use::kRead}) {
      bool reading = use == FileLock::Use::kRead;
      SCOPED_TRACE(std::string(c.name) + (reading ? ", reading" : ", writing"));
      WriteBytes(path, c.file);
      WriteBytes(journal, c.journal);
      std::string warning;
      Status status = NextCall(use, &warning);
      EXPECT_EQ(status.ok(), !c.kept || reading) << status.message();
      if (c.kept && !reading) {
        EXPECT_EQ(status.code(), Status::Code::kRefusedFile);
        EXPECT_NE(status.message().find(journal), std::string::npos) << status.message();
      }
      EXPECT_EQ(!warning.empty(), c.kept && reading) << warning;
      EXPECT_EQ(ReadBytes(path), c.rolled_back ? kOld : c.file);
      EXPECT_EQ(Exists(journal), c.kept);
      if (Exists(journal)) {
        EXPECT_EQ(ReadBytes(journal), c.journal);
      }
      ::DeleteFileA(journal.c_str());
    }
  }
}

// Every name of the file finds its journal: a kill during an in-place save
// through one name is rolled back by a call through another.
TEST_F(WindowsJournalTest, AnotherNameOfTheFileFindsItsJournal) {
  std::string link = dir.File("second-name.cfg");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
  WriteBytes(path, kTorn);
  WriteBytes(journal, JournalBytes(identity));
  FileLock lock;
  EXPECT_TRUE(lock.Acquire(link.c_str()).ok());
  EXPECT_TRUE(lock.Recover().ok());
  EXPECT_EQ(ReadBytes(link), kOld);
  EXPECT_FALSE(Exists(journal));
}

// A journal left alone stops an in-place save, which writes nothing.
TEST_F(WindowsJournalTest, JournalLeftAloneStopsAnInPlaceSave) {
  std::string link = dir.File("second-name.cfg");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
  WriteBytes(journal, "my notes\r\n");
  EXPECT_FALSE(platform::ReplaceFileContents(path.c_str(), {"[fltsim.0]\r\n"}).ok());
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(ReadBytes(journal), "my notes\r\n");
}

// A leftover temporary file goes only with its record; a file of the user's
// at that name stays, and the save writes the file in place instead.
TEST_F(WindowsJournalTest, OnlyATemporaryFileThatFltsimRecordedIsRemoved) {
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "recorded" : "the user's own");
    WriteBytes(path, kOld);
    WriteBytes(temporary, "[fltsim.0]\r\ntitle=Ne");
    std::string record;
    if (recorded) platform::RecordTemporary(temporary, &record);
    EXPECT_TRUE(NextCall().ok());
    EXPECT_EQ(Exists(temporary), !recorded);
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_TRUE(platform::ReplaceFileContents(path.c_str(), {kNew}).ok());
    EXPECT_EQ(ReadBytes(path), kNew);
    if (!recorded) {
      EXPECT_EQ(ReadBytes(temporary), "[fltsim.0]\r\ntitle=Ne");
    }
    ::DeleteFileA(temporary.c_str());
  }
}

// Each step of a rollback fails in turn: the call fails (or, when only the
// journal's removal failed, the journal repeats the file) and the journal
// stays, so the call after finishes the rollback.
TEST_F(WindowsJournalTest, FailedRollbackStepLeavesTheJournalForTheNextCall) {
  using platform::RealCalls;
  using platform::Calls;
  using platform::WindowsCalls;
  struct Step {
    const char* name;
    void (*break_it)(WindowsCalls*);
    bool call_fails;
  };
  const Step steps[] = {
      {"open", [](WindowsCalls* c) {
         c->create_file = [](const char*, DWORD, DWORD, DWORD) {
           ::SetLastError(ERROR_ACCESS_DENIED);
           return INVALID_HANDLE_VALUE;
         };
       }, true},
      {"write", [](WindowsCalls* c) {
         c->write_file = [](HANDLE, const void*, DWORD, DWORD* written) {
           *written = 0;
           ::SetLastError(ERROR_DISK_FULL);
           return BOOL{FALSE};
         };
       }, true},
      {"truncate", [](WindowsCalls* c) {
         c->set_end_of_file = [](HANDLE) { ::SetLastError(ERROR_DISK_FULL); return BOOL{FALSE}; };
       }, true},
      {"flush", [](WindowsCalls* c) {
         c->flush_file_buffers = [](HANDLE) { ::SetLastError(ERROR_WRITE_FAULT); return BOOL{FALSE}; };
       }, true},
      {"remove the journal", [](WindowsCalls* c) {
         c->delete_file = [](const char*) { ::SetLastError(ERROR_ACCESS_DENIED); return BOOL{FALSE}; };
       }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    WriteBytes(path, kTorn);
    WriteBytes(journal, JournalBytes(identity));
    WindowsCalls faulty = RealCalls();
    step.break_it(&faulty);
    Calls() = faulty;
    Status first = NextCall();
    Calls() = RealCalls();
    EXPECT_EQ(first.ok(), !step.call_fails);
    if (first.ok()) {
      EXPECT_EQ(ReadBytes(path), kOld);
    }
    EXPECT_TRUE(Exists(journal));
    EXPECT_TRUE(NextCall().ok());
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_FALSE(Exists(journal));
  }
}


}  // namespace
}  // namespace fltsim::testing
