#include "ini/text_store.h"

#include <algorithm>
#include <cstring>

namespace fltsim::ini {

std::string_view TextStore::Keep(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  if (size == 0) return {};
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
    // Text larger than a block gets a block of its own size, so that a huge
    // line never leaves most of a block unused.
    Block block;
    block.capacity = std::max(kBlockSize, size);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  char* start = block.bytes.get() + block.used;
  char* out = start;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  block.used += size;
  return std::string_view(start, size);
}

}  // namespace fltsim::ini
