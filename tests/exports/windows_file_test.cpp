// How the DLL treats the file on Windows: the open check that shares
// nothing, the path length limit, the attributes and times that clearing
// read-only keeps, and the attributes and links that a rewrite keeps.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsFileTest : public ExportTest {
 protected:
  std::string path = dir.File("aircraft.cfg");
  const std::string before = "[fltsim.0]\r\ntitle=A\r\ntexture=old\r\n";

  void SetUp() override {
    ExportTest::SetUp();
    WriteBytes(path, before);
  }

  static DWORD Attributes(const std::string& file) { return ::GetFileAttributesA(file.c_str()); }
};

TEST_F(WindowsFileTest, FileOpenElsewhereIsNotTouched) {
  // Another program's handle, for reading only and letting others do
  // anything: the check shares nothing, so it still fails.
  HANDLE other = ::CreateFileA(path.c_str(), GENERIC_READ, kAnySharing, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 0);
  EXPECT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "texture", "old", "new"), 0);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "texture", "old", "new"), 0);
  EXPECT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 0);
  ::CloseHandle(other);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1) << "closed again, the file is usable";
}

// The long-path form, which the library itself does not use; the wide
// functions take it past 260 characters.
std::wstring LongPathForm(const std::string& path) {
  return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

TEST_F(WindowsFileTest, PathsOf260CharactersOrMoreFail) {
  std::string base = dir.path().string();
  for (size_t length : {size_t{259}, size_t{260}}) {
    std::string folder = base + "\\" + std::string(length - base.size() - 13, 'd');
    std::string file = folder + "\\" + std::string(11, 'f');
    ASSERT_EQ(file.size(), length);
    ASSERT_TRUE(::CreateDirectoryW(LongPathForm(folder).c_str(), nullptr));
    HANDLE created = ::CreateFileW(LongPathForm(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE) << file << ": error " << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(created, before.data(), static_cast<DWORD>(before.size()), &written,
                            nullptr));
    ::CloseHandle(created);
    EXPECT_EQ(lib->LoadAllFltSimEntries(file.c_str()), length < 260 ? 1 : 0) << length;
    // The longest accepted path can be edited too, though its directory is
    // too deep for a temporary name beside the file.
    EXPECT_EQ(lib->ReplaceIniItem(file.c_str(), "fltsim.0", "texture", "old", "new"),
              length < 260 ? 1 : 0)
        << length;
    if (length < 260) {
      EXPECT_EQ(ReadBytes(file), "[fltsim.0]\r\ntitle=A\r\ntexture=new\r\n");
    }
    ::DeleteFileW(LongPathForm(file).c_str());
    ::RemoveDirectoryW(LongPathForm(folder).c_str());
  }
}

TEST_F(WindowsFileTest, ClearingReadOnlyKeepsOtherAttributesAndTimes) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, kAnySharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 2001-02-03, whole seconds.
  FILETIME old_time{};
  ULARGE_INTEGER ticks{};
  ticks.QuadPart = 126257760000000000ull;
  old_time.dwLowDateTime = ticks.LowPart;
  old_time.dwHighDateTime = ticks.HighPart;
  ASSERT_TRUE(::SetFileTime(file, &old_time, &old_time, &old_time));
  ::CloseHandle(file);
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), kept | FILE_ATTRIBUTE_READONLY));

  // With nothing cached, saving writes nothing: the read-only attribute is
  // cleared for the call and set again, and the times stay.
  EXPECT_EQ(lib->SaveAllFltSimEntries(path.c_str()), 0);
  EXPECT_EQ(Attributes(path), kept | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadBytes(path), before);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
  for (const FILETIME& time : {data.ftCreationTime, data.ftLastWriteTime}) {
    EXPECT_EQ(time.dwLowDateTime, old_time.dwLowDateTime);
    EXPECT_EQ(time.dwHighDateTime, old_time.dwHighDateTime);
  }
  // A call that writes leaves it writable, with the other attributes.
  ASSERT_EQ(lib->Add(path, SampleEntry("A")), 1);
  EXPECT_EQ(Attributes(path), kept);
}

TEST_F(WindowsFileTest, RewriteKeepsAttributesAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=A\r\ntexture=new\r\n");
  EXPECT_EQ(Attributes(path) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n");
}

TEST_F(WindowsFileTest, RelativePathIsEditedInTheCurrentDirectory) {
  char previous[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, previous), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().string().c_str()));
  int replaced = lib->ReplaceIniItem("aircraft.cfg", "fltsim.0", "texture", "old", "new");
  ::SetCurrentDirectoryA(previous);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=A\r\ntexture=new\r\n");
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n");
}

// What the host itself reads through the system's profile functions.
std::string SystemReads(const std::string& file, const char* section, const char* key) {
  char value[256];
  DWORD size = ::GetPrivateProfileStringA(section, key, "(missing)", value, sizeof value,
                                          file.c_str());
  return std::string(value, size);
}

TEST_F(WindowsFileTest, TheHostsProfileFunctionsReadWhatTheLibraryWrote) {
  // The host has read the file, so the system holds a copy of it. One
  // variation written has no title: its first line has no value.
  ASSERT_EQ(SystemReads(path, "fltsim.0", "title"), "A");
  const std::string source = dir.File("source.cfg");
  WriteBytes(source, "[fltsim.0]\r\nsim=S\r\ntexture=T\r\n");
  ASSERT_EQ(lib->LoadAllFltSimEntries(source.c_str()), 1);
  ASSERT_EQ(lib->SaveAllFltSimEntries(path.c_str()), 1);
  ASSERT_EQ(lib->Add(path, SampleEntry("B")), 1);
  // The system reads a file again while its time is within about two
  // seconds of the clock (a coarse file time may not have moved yet); past
  // that, it answers from its copy unless the library let go of it.
  ::Sleep(2200);
  EXPECT_EQ(SystemReads(path, "fltsim.0", "title"), "");
  EXPECT_EQ(SystemReads(path, "fltsim.0", "sim"), "S");
  EXPECT_EQ(SystemReads(path, "fltsim.0", "texture"), "T");
  EXPECT_EQ(SystemReads(path, "fltsim.0", "version"), "1");
  EXPECT_EQ(SystemReads(path, "fltsim.1", "title"), "B");
  EXPECT_EQ(SystemReads(path, "fltsim.1", "sim"), "B sim");
}

TEST_F(WindowsFileTest, FileWithSeveralNamesIsEditedUnderEveryName) {
  std::string other_name = dir.File("linked.cfg");
  if (!::CreateHardLinkA(other_name.c_str(), path.c_str(), nullptr)) {
    GTEST_SKIP() << "this file system has no hard links";
  }
  ASSERT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(other_name), ReadBytes(path));
  EXPECT_EQ(ReadBytes(path), "[fltsim.0]\r\ntitle=A\r\ntexture=new\r\n");
}

}  // namespace
}  // namespace fltsim::testing
