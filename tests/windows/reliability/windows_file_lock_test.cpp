// The edit's hold on a file: while one holder has it, nobody else gets it,
// even one that opened the file before the hold began.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "base/status.h"
#include "platform/file_system.h"
#include "platform/windows_calls.h"
#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

using platform::FileLock;

// Two files on two volumes may share an index. Under Wine the index is the
// Linux inode number, which no test chooses, so the two volumes are stood
// in for through the call table: every file has index 7, and the volume's
// serial number says which folder it is in.
TEST(WindowsFileLockTest, FilesOfTwoVolumesWithOneIndexHaveTwoHolds) {
  TempDir volume_a, volume_b;
  std::string a = volume_a.File("aircraft.cfg");
  std::string b = volume_b.File("aircraft.cfg");
  WriteBytes(a, "[fltsim.0]\r\n");
  WriteBytes(b, "[fltsim.0]\r\n");
  static std::string b_folder;
  b_folder = volume_b.path().filename().string();
  platform::WindowsCalls faked = platform::RealCalls();
  faked.get_file_index = [](HANDLE, ULONGLONG* index) {
    *index = 7;
    return BOOL{TRUE};
  };
  faked.get_volume_serial = [](HANDLE file, ULONGLONG* serial) {
    char name[MAX_PATH];
    DWORD length = ::GetFinalPathNameByHandleA(file, name, MAX_PATH, 0);
    *serial = std::string(name, length < MAX_PATH ? length : 0).find(b_folder) != std::string::npos
                  ? 0xb
                  : 0xa;
    return BOOL{TRUE};
  };
  platform::Calls() = faked;
  FileLock first, second, again;
  Status held_a = first.Acquire(a.c_str());
  Status held_b = second.Acquire(b.c_str());
  Status held_a_again = again.Acquire(a.c_str());
  first.Release();
  second.Release();
  platform::Calls() = platform::RealCalls();
  EXPECT_TRUE(held_a.ok()) << held_a.message();
  EXPECT_TRUE(held_b.ok()) << held_b.message();
  EXPECT_EQ(held_a_again.code(), Status::Code::kBusy);
}

TEST(WindowsFileLockTest, OneHolderAtATime) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\r\ntitle=Alpha\r\n");

  FileLock first;
  ASSERT_TRUE(first.Acquire(path.c_str()).ok());
  // Both edits passed the open check before either held the file.
  FileLock second;
  EXPECT_EQ(second.Acquire(path.c_str()).code(), Status::Code::kBusy);
  // The holder's own reads and the save's replace still work.
  EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=Alpha\r\n");
  EXPECT_TRUE(platform::ReplaceFileContents(path.c_str(), "[fltsim.0]\r\ntitle=Bravo\r\n").ok());
  first.Release();
  EXPECT_TRUE(second.Acquire(path.c_str()).ok());
  EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=Bravo\r\n");
}

// Another fltsim edit that has the file open for a moment (its read, an
// in-place write) is waited for; a program that holds the file without
// sharing it is not: the open check fails at once.
TEST(WindowsFileLockTest, OpenCheckWaitsOnlyForAnotherEdit) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\r\ntitle=Alpha\r\n");

  HANDLE started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread other_edit([&] {
    FileLock lock;
    ASSERT_TRUE(lock.Acquire(path.c_str()).ok());
    HANDLE reading = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::SetEvent(started);
    ::Sleep(200);  // the edit's read goes on while the check is made
    ::CloseHandle(reading);
  });
  ::WaitForSingleObject(started, INFINITE);
  EXPECT_TRUE(platform::CheckOpensExclusively(path.c_str()).ok()) << "gave up on another edit";
  other_edit.join();
  ::CloseHandle(started);

  HANDLE program = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(program, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::CheckOpensExclusively(path.c_str()).ok());
  ::CloseHandle(program);
}

// The hold is the file's, by whatever name it is taken: a hard link or
// another spelling of the path meets it; another file of the folder does
// not. The held file is read through the hold's own open.
TEST(WindowsFileLockTest, EveryNameOfTheFileMeetsTheHold) {
  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
  std::string link = dir.File("second-name.cfg");
  std::string other = dir.File("other.cfg");
  WriteBytes(path, "[fltsim.0]\r\ntitle=Alpha\r\n");
  WriteBytes(other, "[fltsim.0]\r\ntitle=Other\r\n");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), path.c_str(), nullptr));

  FileLock held;
  std::string contents;
  ASSERT_TRUE(
      held.Acquire(path.c_str(), FileLock::Check::kOpensExclusively, FileLock::Then::kRead).ok());
  ASSERT_TRUE(held.Recover().ok());
  ASSERT_TRUE(held.Read(&contents).ok());
  EXPECT_EQ(contents, "[fltsim.0]\r\ntitle=Alpha\r\n");
  for (const std::string& name : {link, (dir.path() / "." / "AIRCRAFT.CFG").string()}) {
    FileLock second;
    EXPECT_EQ(second.Acquire(name.c_str()).code(), Status::Code::kBusy) << name;
  }
  FileLock beside;
  EXPECT_TRUE(beside.Acquire(other.c_str()).ok());
}

TEST(WindowsFileLockTest, AMissingFileIsNotHeld) {
  TempDir dir;
  FileLock lock;
  EXPECT_EQ(lock.Acquire(dir.File("none.cfg").c_str()).code(), Status::Code::kNotFound);
}

// A program that does not take fltsim's hold appends to the file during an
// edit: the save writes nothing over it, whether it would rename a new file
// over the old one or write in place (a second name).
TEST(WindowsFileLockTest, ASaveWritesNothingOverAnotherProgramsChange) {
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "renamed");
    TempDir dir;
    std::string path = dir.File("aircraft.cfg");
    WriteBytes(path, "[fltsim.0]\r\ntitle=Alpha\r\n");
    if (in_place) {
      ASSERT_TRUE(::CreateHardLinkA(dir.File("second.cfg").c_str(), path.c_str(), nullptr));
    }
    FileLock lock;
    std::string contents;
    ASSERT_TRUE(lock.Acquire(path.c_str(), FileLock::Check::kNone, FileLock::Then::kRead).ok());
    ASSERT_TRUE(lock.Recover().ok());
    ASSERT_TRUE(lock.Read(&contents).ok());
    ASSERT_TRUE(lock.read_state().known);
    {
      HANDLE other =
          ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(other, INVALID_HANDLE_VALUE);
      DWORD written = 0;
      ASSERT_TRUE(::WriteFile(other, "x=1\r\n", 5, &written, nullptr));
      ::CloseHandle(other);
    }
    Status saved = platform::ReplaceFileContents(path.c_str(), {"[fltsim.0]\r\ntitle=Mine\r\n"},
                                                 &lock.read_state());
    lock.Release();
    EXPECT_EQ(saved.code(), Status::Code::kBusy) << saved.message();
    EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=Alpha\r\nx=1\r\n");
  }
}

}  // namespace
}  // namespace fltsim::testing
