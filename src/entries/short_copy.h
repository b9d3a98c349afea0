// Copying the short runs that make up a variation's text.
//
// Writing a section copies about fifty runs (a line break and key, then a
// value, per line) of a few bytes each; through memcpy each is a call that
// spends longer choosing a method than copying. Runs up to 16 bytes are
// copied here with two loads and two stores that may overlap. (Packing an
// entry measured no faster this way: its runs are values, often longer.)
#ifndef FLTSIM_ENTRIES_SHORT_COPY_H
#define FLTSIM_ENTRIES_SHORT_COPY_H

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fltsim {

// Copies `part` to `out` and returns the end of the copy.
inline char* CopyRun(char* out, std::string_view part) {
  const char* from = part.data();
  size_t n = part.size();
  if (n >= 8 && n <= 16) {
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) out[i] = from[i];
  } else {
    std::memcpy(out, from, n);
  }
  return out + n;
}

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_SHORT_COPY_H
