/*
 * Tells which profile implementation the build chose, and skips the tests that the win32 one
 * cannot satisfy. The running test's full name is compared with a table of patterns, and the first
 * match skips it with the reason from that entry. With the builtin implementation the table is not
 * consulted.
 */
#include "support/profile_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace fltsim::testing {
namespace {

constexpr const char* kRelaid =
    "the win32 profile functions re-lay the whole file (CR LF, no blanks around '=', "
    "no quotes, no blank lines), so untouched bytes are not kept";

// A renamed test needs its entry here renamed too, or it will run again under win32.
struct Difference {
  const char* test;  // suite.name; a trailing '*' matches any rest
  const char* reason;
};

// The tests whose promise the win32 implementation cannot keep.
constexpr Difference kWin32Differences[] = {
    {"SubstitutionTest.ReplacesEveryOccurrenceLeftToRightWithoutRescanning", kRelaid},
    {"SubstitutionTest.KeepsTheLineAroundTheValue", kRelaid},
    {"SubstitutionTest.EditsLongValuesWhole", kRelaid},
    {"SubstitutionTest.FamilyWalkStopsAtTheFirstMissingOrEmptySection", kRelaid},
    {"SubstitutionTest.FamilyWalkHasNoUpperBound", kRelaid},
    {"SubstitutionTest.FamilyWhoseNamesOutgrowTheLimitFailsAndEditsNothing",
     "the system writes each section of the walk at once, so a walk that fails part-way "
     "cannot leave the file as it was"},
    {"AddDeleteTest.ReplacingATitleKeepsItsPlaceAndItsOtherLines", kRelaid},
    {"AddDeleteTest.DeletingTheOnlyVariationLeavesNoVariationSection", kRelaid},
    {"WriteEntriesTest.WritesTheFixedLayoutWithValuesAsStored", kRelaid},
    {"WriteEntriesTest.NewSectionsUseTheFilesLineEnding", kRelaid},
    {"WriteEntriesTest.DeleteAllRemovesOnlyNonEmptyVariationSections", kRelaid},
    {"Files/CorpusExportTest.AddThenDeleteKeepsEverythingElse/*", kRelaid},
    {"LastErrorTest.AFullDiskIsDiskFull",
     "the system's profile functions rewrite the file where it is, truncating it first, so "
     "on a full disk the write finds the room the old bytes held"},
};

bool Matches(std::string_view pattern, std::string_view name) {
  if (!pattern.empty() && pattern.back() == '*') {
    pattern.remove_suffix(1);
    return name.substr(0, pattern.size()) == pattern;
  }
  return name == pattern;
}

}  // namespace

// Anything but a build with the win32 macro defined counts as builtin.
ProfileKind LibraryProfile() {
#if defined(FLTSIM_TEST_PROFILE_WIN32)
  return ProfileKind::kWin32;
#else
  return ProfileKind::kBuiltin;
#endif
}

void SkipWhereTheProfileCannotPromise() {
  if (LibraryProfile() != ProfileKind::kWin32) return;
  // This is null when no test is running, so call the function only from within one.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (const Difference& difference : kWin32Differences) {
    // GTEST_SKIP returns from this function only. The test body is left out because googletest
    // does not run it after a skip in SetUp; a call from the body itself would carry on.
    if (Matches(difference.test, name)) GTEST_SKIP() << "win32 profile: " << difference.reason;
  }
}

}  // namespace fltsim::testing
