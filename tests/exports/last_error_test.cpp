// The reason of a failure, as a host reads it: every export that fails sets
// the thread's last-error code to the system's code for the cause, and every
// export that succeeds sets it to 0. The table below is the README's.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "support/fltsim_library.h"
#include "support/last_error.h"
#include "support/profile_kind.h"

namespace fltsim::testing {
namespace {

#if defined(_WIN32)
#define SYSTEM_CODE(windows, posix) static_cast<long>(windows)
#else
#define SYSTEM_CODE(windows, posix) static_cast<long>(posix)
#endif

const long kFileMissing = SYSTEM_CODE(ERROR_FILE_NOT_FOUND, ENOENT);
const long kNotARegularFile = SYSTEM_CODE(ERROR_BAD_FILE_TYPE, EISDIR);
const long kAccessDenied = SYSTEM_CODE(ERROR_ACCESS_DENIED, EACCES);
const long kInUse = SYSTEM_CODE(ERROR_SHARING_VIOLATION, EBUSY);
const long kDiskFull = SYSTEM_CODE(ERROR_DISK_FULL, ENOSPC);
const long kInputRefused = SYSTEM_CODE(ERROR_INVALID_PARAMETER, EINVAL);
const long kNotInTheFile = SYSTEM_CODE(ERROR_NOT_FOUND, ESRCH);
const long kFileRefused = SYSTEM_CODE(ERROR_INVALID_DATA, EBADMSG);
const long kOutOfMemory = SYSTEM_CODE(ERROR_NOT_ENOUGH_MEMORY, ENOMEM);

// A code no export sets, left in place before each call: a call that forgot
// to set the code would leave it.
const long kStale = SYSTEM_CODE(ERROR_BAD_NETPATH, ENOTCONN);

const std::string kTwoVariations =
    "[fltsim.0]\r\ntitle=Alpha\r\nsim=Plane\r\ntexture=A\r\n\r\n"
    "[fltsim.1]\r\ntitle=Bravo\r\nsim=Plane\r\ntexture=B\r\n";

struct Refusal {
  const char* what;
  long code;
  std::string file;                  // the file the call works on, "" for none
  std::function<long()> call;        // returns the export's result
};

class LastErrorTest : public ExportTest {
 protected:
  std::string path = dir.File("aircraft.cfg");

  // Runs one call with a stale code in place; returns the call's result
  // (any result type, as a long) and stores the code it left.
  long Call(const std::function<long()>& call, long* code) {
    SetThreadLastError(kStale);
    long result = call();
    *code = ThreadLastError();
    return result;
  }

  unsigned char AddAt(const std::string& file, const std::string& title) {
    return lib->Add(file, SampleEntry(title));
  }

  // Each refusal: the failure result, the cause's code, and the file (when
  // there is one) byte for byte as it was.
  void ExpectRefusals(const std::vector<Refusal>& refusals) {
    for (const Refusal& refusal : refusals) {
      std::string before = refusal.file.empty() ? "" : ReadBytes(refusal.file);
      long code = 0;
      EXPECT_EQ(Call(refusal.call, &code), 0) << refusal.what;
      EXPECT_EQ(code, refusal.code) << refusal.what;
      // The win32 profile writes each step at once, so a refusal part-way
      // may have changed the file (support/profile_kind.h); the code holds.
      if (!refusal.file.empty() && LibraryProfile() == ProfileKind::kBuiltin) {
        EXPECT_EQ(ReadBytes(refusal.file), before) << refusal.what;
      }
    }
  }
};

TEST_F(LastErrorTest, EachCauseHasItsCode) {
  WriteBytes(path, kTwoVariations);
  std::string missing = dir.File("missing.cfg");
  std::string folder = dir.File("folder.cfg");
  std::filesystem::create_directory(folder);
  std::string shared = dir.File("shared.cfg");
  WriteBytes(shared, "[fltsim.0]\ntitle=Same\n\n[fltsim.1]\ntitle=Same\n");
  std::string repeated = dir.File("repeated.cfg");
  WriteBytes(repeated, "[fltsim.0]\ntitle=A\n\n[fltsim.1]\ntitle=B\n\n[fltsim.1]\ntitle=C\n");
  std::string utf16 = dir.File("utf16.cfg");
  WriteBytes(utf16, std::string("\xFF\xFE[\0f\0]\0\r\0\n\0", 12));
  const char* p = path.c_str();
  const std::string long_prefix(200, 'p');
  FltSimEntry broken = SampleEntry("Broken");
  broken.texture = "one\ntwo";

  ExpectRefusals({
      {"add to a missing file", kFileMissing, "", [&] { return AddAt(missing, "New"); }},
      {"load a missing file", kFileMissing, "",
       [&] { return lib->LoadAllFltSimEntries(missing.c_str()); }},
      {"substitute in a missing file", kFileMissing, "",
       [&] { return lib->ReplaceIniItem(missing.c_str(), "fltsim.0", "title", "A", "B"); }},
      {"add to a folder", kNotARegularFile, "", [&] { return AddAt(folder, "New"); }},
      {"delete from a folder", kNotARegularFile, "",
       [&] { return lib->DeleteFltSimEntry(folder.c_str(), "Alpha"); }},
      {"a null path", kInputRefused, "", [&] { return lib->DeleteAllFltSimEntries(nullptr); }},
      {"a null title", kInputRefused, path,
       [&] { return lib->DeleteFltSimEntry(p, nullptr); }},
      {"a line break in a field", kInputRefused, path,
       [&] { return lib->Add(path, broken); }},
      {"a line break in a replacement", kInputRefused, path,
       [&] { return lib->ReplaceIniItem(p, "fltsim.0", "title", "A", "x\r\ny"); }},
      {"a prefix too long for its names", kInputRefused, path,
       [&] {
         return lib->ReplaceIniItemInAllSections(p, long_prefix.c_str(), "title", "A", "B");
       }},
      {"delete a title the file lacks", kNotInTheFile, path,
       [&] { return lib->DeleteFltSimEntry(p, "Charlie"); }},
      {"substitute in a key the file lacks", kNotInTheFile, path,
       [&] { return lib->ReplaceIniItem(p, "fltsim.0", "panel", "A", "B"); }},
      {"two variations share a title", kFileRefused, shared,
       [&] { return AddAt(shared, "New"); }},
      {"a section number repeats", kFileRefused, repeated,
       [&] { return lib->DeleteFltSimEntry(repeated.c_str(), "A"); }},
      {"UTF-16 text", kFileRefused, utf16,
       [&] { return lib->ReplaceIniItemInAllSections(utf16.c_str(), "f", "k", "a", "b"); }},
  });
}

TEST_F(LastErrorTest, AFileAnotherProgramHoldsIsInUse) {
  WriteBytes(path, kTwoVariations);
  {
    // Compared once the hold ends: on Windows nothing else can read the file.
    FileHeldElsewhere held(path);
    ExpectRefusals({
        {"add", kInUse, "", [&] { return AddAt(path, "New"); }},
        {"substitute", kInUse, "",
         [&] { return lib->ReplaceIniItem(path.c_str(), "fltsim.0", "title", "A", "B"); }},
    });
  }
  EXPECT_EQ(ReadBytes(path), kTwoVariations);
}

// The causes that need a volume of their own (tests/support/scratch_volumes.sh).
TEST_F(LastErrorTest, AFullDiskIsDiskFull) {
  std::optional<std::string> full = ScratchVolumeFile("full/aircraft.cfg");
  if (!full) GTEST_SKIP() << "no scratch volumes (tests/support/scratch_volumes.sh needs root)";
  ExpectRefusals({{"add", kDiskFull, *full, [&] { return AddAt(*full, "New"); }}});
}

TEST_F(LastErrorTest, AReadOnlyVolumeIsAccessDenied) {
  std::optional<std::string> readonly = ScratchVolumeFile("readonly/aircraft.cfg");
  if (!readonly) GTEST_SKIP() << "no scratch volumes (tests/support/scratch_volumes.sh needs root)";
  ExpectRefusals({
      {"add", kAccessDenied, *readonly, [&] { return AddAt(*readonly, "New"); }},
      {"delete all", kAccessDenied, *readonly,
       [&] { return lib->DeleteAllFltSimEntries(readonly->c_str()); }},
  });
}

TEST_F(LastErrorTest, AFileLargerThanMemoryIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's operator new ends the process instead of throwing";
#endif
  std::optional<std::string> huge = ScratchVolumeFile("full/huge.cfg");
  if (!huge) GTEST_SKIP() << "no scratch volumes (tests/support/scratch_volumes.sh needs root)";
  ExpectRefusals({
      {"load", kOutOfMemory, "", [&] { return lib->LoadAllFltSimEntries(huge->c_str()); }},
      {"add", kOutOfMemory, "", [&] { return AddAt(*huge, "New"); }},
  });
}

TEST_F(LastErrorTest, EverySuccessSetsZero) {
  WriteBytes(path, kTwoVariations);
  const char* p = path.c_str();
  FltSimEntry entry;
  const std::vector<std::pair<const char*, std::function<long()>>> calls = {
      {"LoadFltSimEntry", [&] { return lib->LoadFltSimEntry(p, "fltsim.0", &entry); }},
      {"LoadFltSimEntry of a missing section",
       [&] { return lib->LoadFltSimEntry(p, "fltsim.9", &entry); }},
      {"LoadAllFltSimEntries", [&] { return lib->LoadAllFltSimEntries(p); }},
      {"AddFltSimEntry", [&] { return AddAt(path, "Charlie"); }},
      {"ReplaceIniItem", [&] { return lib->ReplaceIniItem(p, "fltsim.0", "title", "A", "a"); }},
      {"ReplaceIniItemInAllSections",
       [&] { return lib->ReplaceIniItemInAllSections(p, "fltsim", "texture", "A", "a"); }},
      {"DeleteFltSimEntry", [&] { return lib->DeleteFltSimEntry(p, "Charlie"); }},
      {"SaveAllFltSimEntries", [&] { return lib->SaveAllFltSimEntries(p); }},
      {"DeleteAllFltSimEntries", [&] { return lib->DeleteAllFltSimEntries(p); }},
  };
  for (const auto& [what, call] : calls) {
    long code = kStale;
    EXPECT_NE(Call(call, &code), 0) << what;
    EXPECT_EQ(code, 0) << what;
  }
  // An empty cache saved, and a file without variations loaded, give 0 as
  // their count; the code tells that from a failure.
  ReloadLibrary();
  long code = kStale;
  EXPECT_EQ(Call([&] { return lib->LoadAllFltSimEntries(p); }, &code), 0);
  EXPECT_EQ(code, 0) << "a file without variations";
}

}  // namespace
}  // namespace fltsim::testing
