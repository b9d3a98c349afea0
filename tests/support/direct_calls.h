// Calls of the exports linked into a test program directly (tests that
// redirect the core's system calls cannot load the library by name).
#ifndef FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H
#define FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H

#include <array>
#include <functional>
#include <string>

namespace fltsim::testing {

// AddFltSimEntry with values made from `title`, so that each title's
// variation can be told apart.
unsigned char AddTitle(const std::string& path, const std::string& title);

// One writing export, called so that it changes kWritingCallsFile. Returns
// the export's result as 1 (success) or 0; `other` is a second file whose
// entries SaveAllFltSimEntries writes (2 when they cannot be loaded).
struct WritingCall {
  const char* name;
  std::function<int(const std::string& path, const std::string& other)> run;
};

// Every export that writes the file, each called once.
extern const std::array<WritingCall, 6> kWritingCalls;

// A file that every one of kWritingCalls changes, large enough that a save
// takes several writes.
extern const std::string kWritingCallsFile;

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H
