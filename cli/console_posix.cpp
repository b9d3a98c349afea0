#include <unistd.h>

#include "console.h"

namespace fltsim::cli {

// POSIX streams never translate line endings.
void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace fltsim::cli
