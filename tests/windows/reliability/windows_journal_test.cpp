// What the next call does with what a killed save left beside the file: a
// complete journal is written back, an incomplete one of ours is dropped, a
// file at the journal's name that is not ours is left alone (and stops an
// in-place save), and a temporary file is removed. A rollback that fails
// part-way keeps the journal for the call after.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/journal_format.h"
#include "platform/windows_calls.h"
#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

using platform::FileLock;
using platform::JournalHeader;

const std::string kOld = "[fltsim.0]\r\ntitle=Old\r\n";
const std::string kTorn = "[fltsim.0]\r\ntitle=New, half wr";
const std::string kComplete = JournalHeader(kOld) + kOld;

class WindowsJournalTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  std::string journal = dir.File(".aircraft.cfg.fltsim-journal");
  std::string temporary = dir.File(".aircraft.cfg.fltsim-tmp");

  bool Exists(const std::string& file) const {
    return ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  Status NextCall() {
    FileLock lock;
    return lock.Acquire(path.c_str());
  }
};

TEST_F(WindowsJournalTest, NextCallActsOnWhatItFindsAtTheJournalsName) {
  struct Case {
    const char* name;
    std::string journal;
    bool rolled_back;  // else the file stays as it is
    bool kept;         // the journal stays
  };
  std::string flipped = kComplete;
  flipped.back() ^= 1;
  const Case cases[] = {
      {"complete", kComplete, true, false},
      {"empty", "", false, false},
      {"header cut short", kComplete.substr(0, 10), false, false},
      {"length cut short", kComplete.substr(0, JournalHeader(kOld).size() - 5), false, false},
      {"old bytes cut short", kComplete.substr(0, kComplete.size() - 4), false, false},
      {"checksum does not match", flipped, false, false},
      {"not fltsim's", "my notes about this aircraft\r\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, kTorn);
    WriteBytes(journal, c.journal);
    EXPECT_TRUE(NextCall().ok());
    EXPECT_EQ(ReadBytes(path), c.rolled_back ? kOld : kTorn);
    EXPECT_EQ(Exists(journal), c.kept);
    ::DeleteFileA(journal.c_str());
  }
}

TEST_F(WindowsJournalTest, ForeignFileAtTheJournalsNameStopsAnInPlaceSave) {
  std::string link = dir.File("second-name.cfg");
  WriteBytes(path, kOld);
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));
  WriteBytes(journal, "my notes\r\n");
  EXPECT_FALSE(platform::ReplaceFileContents(path.c_str(), {"[fltsim.0]\r\n"}).ok());
  EXPECT_EQ(ReadBytes(path), kOld);
  EXPECT_EQ(ReadBytes(journal), "my notes\r\n");
}

TEST_F(WindowsJournalTest, NextCallRemovesAKilledSavesTemporaryFile) {
  WriteBytes(path, kOld);
  WriteBytes(temporary, "[fltsim.0]\r\ntitle=Ne");
  EXPECT_TRUE(NextCall().ok());
  EXPECT_FALSE(Exists(temporary));
  EXPECT_EQ(ReadBytes(path), kOld);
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
    WriteBytes(journal, kComplete);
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

// The new bytes are made while they are written, and making them may run
// out of memory part-way: the failure goes on, and the file keeps its old
// bytes with nothing left beside it, renamed over (one name) or written in
// place (a second name).
TEST_F(WindowsJournalTest, ASourceThatFailsPartWayLeavesTheFileAsItWas) {
  for (bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "in place" : "renamed");
    TempDir here;
    std::string file = here.File("aircraft.cfg");
    const std::string old_bytes = kOld + std::string(200000, 'o');
    WriteBytes(file, old_bytes);
    std::string link = here.File("other-name.cfg");
    if (hard_linked) {
      ASSERT_TRUE(::CreateHardLinkA(link.c_str(), file.c_str(), nullptr));
    }
    ByteSource failing = [](const PieceSink& put) {
      put(std::string(100000, 'n'));  // more than a run: written already
      put(std::string(100000, 'n'));
      throw std::bad_alloc();
    };
    EXPECT_THROW((void)platform::ReplaceFileContents(file.c_str(), failing), std::bad_alloc);
    EXPECT_EQ(ReadBytes(file), old_bytes);
    EXPECT_FALSE(Exists(here.File(".aircraft.cfg.fltsim-tmp")));
    EXPECT_FALSE(Exists(here.File(".aircraft.cfg.fltsim-journal")));
  }
}

}  // namespace
}  // namespace fltsim::testing
