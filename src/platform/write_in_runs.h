// WriteInRuns: a source's pieces handed to a writer in runs of up to 64 KiB.
//
// Short pieces (keys, values, headers) gather in a buffer, so a file of
// thousands of them costs one write per 64 KiB instead of one per piece; a
// piece of 64 KiB or more (an untouched stretch of the file, a run of
// sections made for the write) goes out from where it is.
#ifndef FLTSIM_PLATFORM_WRITE_IN_RUNS_H
#define FLTSIM_PLATFORM_WRITE_IN_RUNS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "base/byte_source.h"

namespace fltsim::platform {

// `write(bytes)` writes all of its bytes or returns false; after a false one
// nothing more is written. Returns whether every write succeeded.
template <typename Write>
bool WriteInRuns(const ByteSource& source, Write&& write) {
  constexpr size_t kRunSize = size_t{64} * 1024;
  std::string buffer;
  buffer.reserve(kRunSize);
  bool ok = true;
  source([&](std::string_view piece) {
    if (!ok) return;
    bool as_it_is = piece.size() >= kRunSize;
    if (!buffer.empty() && (as_it_is || buffer.size() + piece.size() > kRunSize)) {
      ok = write(std::string_view(buffer));
      buffer.clear();
    }
    if (!ok) return;
    if (as_it_is) {
      ok = write(piece);
    } else {
      buffer.append(piece);
    }
  });
  if (ok && !buffer.empty()) ok = write(std::string_view(buffer));
  return ok;
}

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WRITE_IN_RUNS_H
