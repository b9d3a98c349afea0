// Fingerprint: a 64-bit digest of a file's bytes, to tell whether a file is
// still what the library last read or wrote there.
//
// Not cryptographic: it guards against other programs' ordinary edits, not
// against someone crafting a file. It reads eight bytes at a time in four
// independent lanes, so that digesting a whole file costs a small part of
// reading it.
#ifndef FLTSIM_BASE_FINGERPRINT_H
#define FLTSIM_BASE_FINGERPRINT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fltsim {

class Fingerprint {
 public:
  // Adds bytes; the digest of several pieces is that of their concatenation.
  void Add(std::string_view bytes);
  uint64_t Digest() const;

  static uint64_t Of(std::string_view bytes);

 private:
  static constexpr size_t kBlock = 32;  // four lanes of eight bytes
  void AddBlock(const unsigned char* block);

  uint64_t lanes_[4] = {0x243f6a8885a308d3u, 0x13198a2e03707344u, 0xa4093822299f31d0u,
                        0x082efa98ec4e6c89u};
  unsigned char pending_[kBlock] = {};
  size_t pending_size_ = 0;
  uint64_t total_size_ = 0;
};

}  // namespace fltsim

#endif  // FLTSIM_BASE_FINGERPRINT_H
