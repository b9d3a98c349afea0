#include "console.h"

namespace fltsim::cli {

// POSIX streams never translate line endings.
void UseBinaryStandardStreams() {}

}  // namespace fltsim::cli
