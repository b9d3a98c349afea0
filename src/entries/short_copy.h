// Copying the short runs that make up a variation's text.
//
// Laying out a cached variation copies about thirty values and lines of a
// few bytes each that cannot be copied in whole blocks (cached_entry.cpp);
// through memcpy each is a call that spends longer choosing a method than
// copying. Runs up to 16 bytes are copied here with two loads and two
// stores that may overlap.
#ifndef FLTSIM_ENTRIES_SHORT_COPY_H
#define FLTSIM_ENTRIES_SHORT_COPY_H

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fltsim {

// Copies the `n` bytes at `from` (sizeof(Word) <= n <= 2 * sizeof(Word)) as
// a first and a last word, which overlap unless n is twice the word.
template <typename Word>
void CopyHeadAndTail(char* out, const char* from, size_t n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + n - sizeof tail, &tail, sizeof tail);
}

// Copies `part` to `out` and returns the end of the copy.
inline char* CopyRun(char* out, std::string_view part) {
  const char* from = part.data();
  size_t n = part.size();
  if (n >= 8 && n <= 16) {
    CopyHeadAndTail<uint64_t>(out, from, n);
  } else if (n >= 4 && n < 8) {
    CopyHeadAndTail<uint32_t>(out, from, n);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) out[i] = from[i];
  } else {
    std::memcpy(out, from, n);
  }
  return out + n;
}

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_SHORT_COPY_H
