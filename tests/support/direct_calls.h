// Calls of the exports linked into a test program directly (tests that
// redirect the core's system calls cannot load the library by name).
#ifndef FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H
#define FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H

#include <string>

namespace fltsim::testing {

// AddFltSimEntry with values made from `title`, so that each title's
// variation can be told apart.
unsigned char AddTitle(const std::string& path, const std::string& title);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_DIRECT_CALLS_H
