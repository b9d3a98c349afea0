#include "base/fingerprint.h"

#include <cstring>

namespace fltsim {
namespace {

constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

uint64_t LoadWord(const unsigned char* bytes) {
  // Byte by byte, so that the digest is the same on every machine.
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

// A multiply spreads a change only upwards; the shift brings the high bits
// back down, so that no two changes in one lane cancel out.
uint64_t Mix(uint64_t lane, uint64_t word) {
  lane = (lane ^ word) * kMultiplier;
  return lane ^ (lane >> 29);
}

uint64_t Finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  return h ^ (h >> 33);
}

}  // namespace

void Fingerprint::AddBlock(const unsigned char* block) {
  for (int lane = 0; lane < 4; ++lane) lanes_[lane] = Mix(lanes_[lane], LoadWord(block + 8 * lane));
}

void Fingerprint::Add(std::string_view bytes) {
  auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  total_size_ += left;
  if (pending_size_ > 0) {
    size_t taken = left < kBlock - pending_size_ ? left : kBlock - pending_size_;
    std::memcpy(pending_ + pending_size_, next, taken);
    pending_size_ += taken;
    next += taken;
    left -= taken;
    if (pending_size_ < kBlock) return;
    AddBlock(pending_);
    pending_size_ = 0;
  }
  for (; left >= kBlock; next += kBlock, left -= kBlock) AddBlock(next);
  std::memcpy(pending_, next, left);
  pending_size_ = left;
}

uint64_t Fingerprint::Digest() const {
  uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
  // The tail, zero-padded; the length below tells "ab" from "ab\0".
  unsigned char tail[kBlock] = {};
  std::memcpy(tail, pending_, pending_size_);
  for (int lane = 0; lane < 4; ++lane) lanes[lane] = Mix(lanes[lane], LoadWord(tail + 8 * lane));
  uint64_t h = total_size_ * kMultiplier;
  for (uint64_t lane : lanes) h = Finish(h ^ lane);
  return h;
}

uint64_t Fingerprint::Of(std::string_view bytes) {
  Fingerprint fingerprint;
  fingerprint.Add(bytes);
  return fingerprint.Digest();
}

}  // namespace fltsim
