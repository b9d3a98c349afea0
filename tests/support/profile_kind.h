// Which profile implementation the library under test was built with, and
// the promises that depend on it.
//
// The builtin engine rewrites only the lines an operation changes and writes
// each call's result in one atomic step. The win32 implementation hands every
// read and write to the system's profile functions, which re-lay the whole
// file in their own form (CR LF endings, no blanks around "=", no quotes, no
// blank lines) and write each change at once. Tests that check untouched
// bytes or all-or-nothing writes therefore cannot hold for win32; they are
// listed, with the reason, in one table in profile_kind.cpp, and skipped
// there with that reason printed.
#ifndef FLTSIM_TESTS_SUPPORT_PROFILE_KIND_H
#define FLTSIM_TESTS_SUPPORT_PROFILE_KIND_H

namespace fltsim::testing {

enum class ProfileKind { kBuiltin, kWin32 };

// Set at build time from the FLTSIM_PROFILE the library was configured with.
ProfileKind LibraryProfile();

// Skips the running test when it checks a promise that the library's profile
// implementation does not make. Called from ExportTest::SetUp.
void SkipWhereTheProfileCannotPromise();

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_PROFILE_KIND_H
