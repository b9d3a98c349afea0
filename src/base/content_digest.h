// ContentDigest: FNV-1a, 64 bits, of a file's bytes: whether a file is
// still what the library last read or wrote there, and the journals'
// checksum. Not cryptographic: it guards against ordinary edits and a
// record cut short, not against a crafted file.
#ifndef FLTSIM_BASE_CONTENT_DIGEST_H
#define FLTSIM_BASE_CONTENT_DIGEST_H

#include <cstdint>
#include <string_view>

namespace fltsim {

inline constexpr uint64_t kFnv1a64Basis = 14695981039346656037ull;

// The digest of `bytes`; given the digest of earlier bytes as `hash`, that
// of the earlier bytes and these together.
constexpr uint64_t ContentDigest(std::string_view bytes, uint64_t hash = kFnv1a64Basis) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

}  // namespace fltsim

#endif  // FLTSIM_BASE_CONTENT_DIGEST_H
