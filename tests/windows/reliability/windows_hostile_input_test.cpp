// Files no installer should meet, through the exports on Windows: things that
// are not files, paths over the system's limit, a file another program holds,
// attributes, and text that bends the INI format. Each gets a clear failure
// result, or a correct edit that keeps every byte it should.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fltsim.h"
#include "support/temp_dir.h"
#include "windows/reliability/windows_reliability_support.h"

namespace fltsim::testing {
namespace {

constexpr char kNewTitle[] = "Hostile Input Livery";

// The refused cases ask to delete Alpha and to change texture A in fltsim.0. Both are present
// here, so where a case uses this text, a refusal can't come from a missing match. The text ends
// in "\r\n", which the case without a final newline cuts off.
const std::string kVariations =
    "[fltsim.0]\r\ntitle=Alpha\r\nsim=Plane\r\ntexture=A\r\n\r\n[fltsim.1]\r\ntitle=Bravo\r\n"
    "sim=Plane\r\ntexture=B\r\n";

// A handle another program holds on the file for the length of one case.
HANDLE held = INVALID_HANDLE_VALUE;

enum class Expect {
  kRefused,  // every export fails and the file stays as it was
  kEdited,   // adding and deleting a variation work and keep the rest
};

struct HostileCase {
  const char* name;
  Expect expect;
  // Creates the input in `dir` and returns the path to pass.
  std::function<std::string(const TempDir& dir)> make;
  // What else must hold once a variation was added; may be empty.
  std::function<void(const std::string& path)> after_add = {};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

std::string Regular(const TempDir& dir, const std::string& bytes) {
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, bytes);
  return path;
}

// The "\\?\" form of an ASCII path, which has no length limit.
std::wstring LongForm(const std::string& path) {
  // Each char is widened by itself, which is right for ASCII only. The prefix also turns off path
  // normalization, so the path must be absolute and use backslashes.
  return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

// The file's bytes through the long-path form, which reads any length; ""
// when it cannot be read.
std::string BytesAt(const std::string& path) {
  // A directory can't be opened without FILE_FLAG_BACKUP_SEMANTICS, and a handle that shares
  // nothing blocks this open too. Those cases give "", just as a missing or empty file does.
  HANDLE file = ::CreateFileW(LongForm(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char buffer[65536];
  DWORD count = 0;
  // A successful read of zero bytes marks the end of the file.
  while (::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
    bytes.append(buffer, count);
  ::CloseHandle(file);
  return bytes;
}

const HostileCase kCases[] = {
    {"directory", Expect::kRefused,
     [](const TempDir& dir) {
       std::string path = dir.File("aircraft.cfg");
       ::CreateDirectoryA(path.c_str(), nullptr);
       return path;
     }},
    {"missing file", Expect::kRefused, [](const TempDir& dir) { return dir.File("aircraft.cfg"); }},
    {"path over MAX_PATH", Expect::kRefused,
     [](const TempDir& dir) {
       // The length is split over two names because one name may have at most 255 characters. With
       // a scratch path of 40 characters, the directory has 40 + 1 + 200 = 241, the file name gets
       // 280 - 241 = 39, and the path comes to 241 + 1 + 39 = 281, over the 260 of MAX_PATH. The
       // directory itself must stay short enough for CreateDirectoryA.
       std::string directory = dir.File(std::string(200, 'd'));
       // The long form takes "/" as an ordinary character and not as a separator.
       std::replace(directory.begin(), directory.end(), '/', '\\');
       EXPECT_TRUE(::CreateDirectoryA(directory.c_str(), nullptr));
       std::string path = directory + "\\" + std::string(280 - directory.size(), 'f');
       // The ANSI calls stop at MAX_PATH; the wide ones take the long form.
       HANDLE file = ::CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
       EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create the file of a long path";
       DWORD written = 0;
       ::WriteFile(file, kVariations.data(), static_cast<DWORD>(kVariations.size()), &written,
                   nullptr);
       ::CloseHandle(file);
       return path;
     }},
    {"held open by another program, sharing nothing", Expect::kRefused,
     [](const TempDir& dir) {
       std::string path = Regular(dir, kVariations);
       // Share mode 0 makes every later open for reading or writing fail until the handle is
       // closed. It goes into the global because `make` can return only the path; TearDown closes
       // it.
       held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
       EXPECT_NE(held, INVALID_HANDLE_VALUE);
       return path;
     }},
    {"read-only and hidden", Expect::kEdited,
     [](const TempDir& dir) {
       std::string path = Regular(dir, kVariations);
       EXPECT_TRUE(
           ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
       return path;
     },
     [](const std::string& path) {
       // The two attributes are expected to fare differently: the edit clears read-only but must
       // carry hidden over to the file it leaves behind.
       DWORD attributes = ::GetFileAttributesA(path.c_str());
       EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "still read-only";
       EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << "no longer hidden";
     }},
    {"empty file", Expect::kEdited, [](const TempDir& dir) { return Regular(dir, ""); }},
    {"only NUL bytes", Expect::kEdited,
     [](const TempDir& dir) { return Regular(dir, std::string(4096, '\0')); }},
    {"no final newline", Expect::kEdited,
     [](const TempDir& dir) {
       // The file now ends in "texture=B". An added section has to start on a line of its own, or
       // its header would become part of that value.
       return Regular(dir, kVariations.substr(0, kVariations.size() - 2));
     }},
    {"UTF-8 byte-order mark", Expect::kEdited,
     [](const TempDir& dir) {
       // The mark puts three bytes ahead of the first bracket. They and the two-byte letters in
       // the name lie before the first variation, so the prefix checks cover them.
       return Regular(dir, "\xEF\xBB\xBF[general]\r\nname=\xC3\xA9t\xC3\xA9\r\n\r\n" + kVariations);
     }},
    {"CR-only line endings", Expect::kEdited,
     [](const TempDir& dir) {
       std::string bytes = "[general]\r\nname=cr\r\n\r\n" + kVariations;
       // Each "\r\n" becomes a single "\r", so the text holds no "\n" at all.
       bytes.erase(std::remove(bytes.begin(), bytes.end(), '\n'), bytes.end());
       return Regular(dir, bytes);
     }},
    {"duplicate keys", Expect::kEdited,
     [](const TempDir& dir) {
       return Regular(dir,
                      "[general]\r\nname=one\r\nname=two\r\n\r\n[fltsim.0]\r\ntitle=Alpha\r\n"
                      "title=Again\r\nsim=Plane\r\n");
     }},
    {"duplicate sections", Expect::kEdited,
     [](const TempDir& dir) {
       // Both [general] sections stand before the first variation, so merging them or dropping one
       // would change the compared prefix.
       return Regular(dir, "[general]\r\nname=one\r\n\r\n[general]\r\nname=two\r\n\r\n" + kVariations);
     }},
    {"header without ]", Expect::kEdited,
     [](const TempDir& dir) { return Regular(dir, "[general\r\nname=open\r\n\r\n" + kVariations); }},
    {"text before the first header", Expect::kEdited,
     [](const TempDir& dir) {
       // These lines belong to no section, yet they count as bytes before the variations and must
       // survive both edits.
       return Regular(dir, "stray text\r\nkey=value without section\r\n\r\n" + kVariations);
     }},
};

// A call as the first of a newly loaded DLL.
template <typename Call>
int Fresh(Call call) {
  // Has to come before each call, so that entries loaded by an earlier export don't carry over
  // into this one.
  ForgetEntries();
  return static_cast<int>(call());
}

class WindowsHostileInputTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  // Runs even when an ASSERT leaves the test body early. Resetting the handle keeps the next case
  // from closing it a second time.
  void TearDown() override {
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
  }
};

// Records the input's bytes, names and titles, then takes one of two ways. A refused case runs
// each export and expects 0 with nothing changed. An edited case adds a title, checks what was
// kept, deletes the title again and repeats the checks on the prefix and the side files.
TEST_P(WindowsHostileInputTest, FailsClearlyOrEditsCorrectly) {
  const HostileCase& hostile = GetParam();
  TempDir dir;
  std::string path = hostile.make(dir);
  std::string before = BytesAt(path);
  std::set<std::string> names_before;
  // Taken after `make`, so what the case itself created, such as the long directory, doesn't count
  // as stray later.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names_before.insert(entry.path().filename().string());
  // Empty bytes also stand for an input that can't be read, so the titles are looked up only when
  // there is something to parse.
  std::vector<std::string> titles_before =
      before.empty() ? std::vector<std::string>{} : TitlesIn(path);
  const char* p = path.c_str();

  if (hostile.expect == Expect::kRefused) {
    EXPECT_EQ(Fresh([&] { return ::LoadAllFltSimEntries(p); }), 0);
    EXPECT_EQ(Fresh([&] { return AddTitle(path, kNewTitle); }), 0);
    EXPECT_EQ(Fresh([&] { return ::DeleteFltSimEntry(p, "Alpha"); }), 0);
    EXPECT_EQ(Fresh([&] { return ::DeleteAllFltSimEntries(p); }), 0);
    EXPECT_EQ(Fresh([&] { return ::SaveAllFltSimEntries(p); }), 0);
    EXPECT_EQ(Fresh([&] { return ::ReplaceIniItem(p, "fltsim.0", "texture", "A", "Z"); }), 0);
    EXPECT_EQ(Fresh([&] { return ::ReplaceIniItemInAllSections(p, "fltsim", "texture", "A", "Z"); }),
              0);
    EXPECT_EQ(BytesAt(path), before);
    EXPECT_EQ(StrayFilesIn(dir.path().string(), names_before), std::vector<std::string>{});
    return;
  }

  // Fatal on failure, since the checks and the deletion below need the added title.
  ASSERT_EQ(Fresh([&] { return AddTitle(path, kNewTitle); }), 1);
  std::string added = BytesAt(path);
  // Only as many bytes as the old prefix had are compared, because adding may put more text after
  // it. For the empty file that is substr(0, 0), so "" is compared with "".
  EXPECT_EQ(TextBeforeVariations(added).substr(0, TextBeforeVariations(before).size()),
            TextBeforeVariations(before))
      << "bytes before the variations changed";
  std::vector<std::string> titles = TitlesIn(path);
  for (const std::string& title : titles_before) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << "lost " << title;
  }
  EXPECT_NE(std::find(titles.begin(), titles.end(), kNewTitle), titles.end());
  // Calling an empty std::function would throw. The hook runs before the deletion, so it sees the
  // file as the add left it.
  if (hostile.after_add) hostile.after_add(path);

  // Only the new title is deleted, which must leave the old prefix as it was.
  ASSERT_EQ(Fresh([&] { return ::DeleteFltSimEntry(p, kNewTitle); }), 1);
  titles = TitlesIn(path);
  EXPECT_EQ(std::find(titles.begin(), titles.end(), kNewTitle), titles.end());
  EXPECT_EQ(TextBeforeVariations(BytesAt(path)).substr(0, TextBeforeVariations(before).size()),
            TextBeforeVariations(before));
  EXPECT_EQ(StrayFilesIn(dir.path().string(), names_before), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsHostileInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                           // GoogleTest takes only letters, digits and underscores here, so "UTF-8
                           // byte-order mark" becomes "UTF_8_byte_order_mark". Names must be
                           // unique: two cases that differ only in punctuation would collide.
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace fltsim::testing
