// LoadAllFltSimEntries: which sections fill the cache, and what the count says.

#include <gtest/gtest.h>

#include <string>

#include "support/file_access.h"
#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

using LoadAllTest = ExportTest;

// One row of the table: `file` is written byte for byte, `count` is what loading it into an empty
// cache must return, and `what` names the row when it fails.
struct LoadCase {
  const char* what;
  std::string file;
  int32_t count;
};

TEST_F(LoadAllTest, CountsTheDistinctTitlesOfNonEmptyVariationSections) {
  const LoadCase cases[] = {
      {"no variations", "[General]\natc_type=X\n", 0},
      {"gaps allowed", "[fltsim.0]\ntitle=A\n[fltsim.2]\ntitle=B\n", 2},
      {"duplicate title counted once", "[fltsim.0]\ntitle=A\n[fltsim.1]\ntitle=A\n", 1},
      {"sections past 99", "[fltsim.99]\ntitle=A\n[fltsim.100]\ntitle=B\n[fltsim.12345]\ntitle=C\n", 3},
      {"any letter case", "[FLTSIM.0]\ntitle=A\n[Fltsim.1]\ntitle=B\n", 2},
      {"empty and comment-only sections skipped", "[fltsim.0]\n\n[fltsim.1]\n; note\n", 0},
      {"missing title cached as empty", "[fltsim.0]\nsim=X\n", 1},
      {"not written as %d: not read", "[fltsim.01]\ntitle=A\n[fltsim.-1]\ntitle=B\n[fltsim.x]\ntitle=C\n", 0},
      {"other families ignored", "[fltsimx.0]\ntitle=A\n[fltsim]\ntitle=B\n", 0},
  };
  for (const LoadCase& c : cases) {
    // The result counts every title in the cache, not only those of the file just read. Without a
    // fresh library, the A and B of the second row would still be counted in the rows that expect
    // 0.
    ReloadLibrary();
    std::string path = dir.File("aircraft.cfg");
    WriteBytes(path, c.file);
    EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), c.count) << c.what;
    EXPECT_EQ(ReadBytes(path), c.file) << c.what << ": loading changes nothing";
  }
}

TEST_F(LoadAllTest, FirstSectionOfATitleWinsAndCachedTitlesKeepTheirValues) {
  std::string first = dir.File("first.cfg");
  std::string second = dir.File("second.cfg");
  // Title A appears three times with different sim values: "lower" comes first in the file, "zero"
  // has the lowest number, and "other" arrives with a later load. Only "zero" may survive.
  WriteBytes(first, "[fltsim.1]\ntitle=A\nsim=lower\n[fltsim.0]\ntitle=A\nsim=zero\n");
  WriteBytes(second, "[fltsim.0]\ntitle=A\nsim=other\n[fltsim.1]\ntitle=B\n");
  EXPECT_EQ(lib->LoadAllFltSimEntries(first.c_str()), 1);
  EXPECT_EQ(lib->LoadAllFltSimEntries(second.c_str()), 2) << "only B is new";

  // The cached values are checked by saving them to an empty file and reading that back. No entry
  // is marked as default and the file has no fltsim.0 of its own, so title order makes A fltsim.0.
  std::string out = dir.File("out.cfg");
  WriteBytes(out, "");
  ASSERT_EQ(lib->SaveAllFltSimEntries(out.c_str()), 2);
  FltSimEntry a;
  ASSERT_EQ(lib->LoadFltSimEntry(out.c_str(), "fltsim.0", &a), 1);
  EXPECT_EQ(a.title, "A");
  EXPECT_EQ(a.sim, "zero") << "fltsim.0 is read before fltsim.1, whatever the file order";
}

TEST_F(LoadAllTest, FileThatCannotBeOpenedGivesZeroAndKeepsTheCache) {
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=A\n");
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1);
  // A 0 from these three calls means failure, not an empty cache: A stays cached throughout, and
  // the next good load returns 1 again.
  EXPECT_EQ(lib->LoadAllFltSimEntries(dir.File("missing.cfg").c_str()), 0);
  EXPECT_EQ(lib->LoadAllFltSimEntries(dir.path().string().c_str()), 0) << "a directory";
  EXPECT_EQ(lib->LoadAllFltSimEntries(nullptr), 0);
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1) << "the cache still holds A";
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n");
}

TEST_F(LoadAllTest, LoadingLeavesAReadOnlyFileReadOnly) {
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=A\n");
  MakeReadOnly(path);
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1);
  EXPECT_EQ(AccessBits(path), kReadOnlyAccess);
}

TEST_F(LoadAllTest, UnloadingTheLibraryDropsTheCache) {
  std::string path = dir.File("aircraft.cfg");
  std::string empty = dir.File("empty.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=A\n");
  WriteBytes(empty, "");
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1);
  ReloadLibrary();
  // An empty file opens normally, so this returns the size of the cache: it would be 1 if A had
  // outlived the reload.
  EXPECT_EQ(lib->LoadAllFltSimEntries(empty.c_str()), 0);
}

}  // namespace
}  // namespace fltsim::testing
