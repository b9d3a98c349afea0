#include <unistd.h>

#include "console.h"

namespace fltsim::cli {

// POSIX streams never translate line endings.
void SetUpStandardStreams() {}

// The bytes of argv are exactly what the user gave.
std::vector<std::string> ProgramWords(int argc, char** argv, std::string*) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ProgramWordsAreUtf8() { return true; }

}  // namespace fltsim::cli
