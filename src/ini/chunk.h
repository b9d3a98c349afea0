// Chunk: a run of whole lines of the document's text.
//
// Untouched text stays where the file put it: a chunk refers to a range of
// the original bytes until an edit gives it text of its own, which lives in
// the document's TextStore. Every chunk starts at the beginning of a line,
// which lets the editor reason about the last line of the file by looking at
// one chunk.
#ifndef FLTSIM_INI_CHUNK_H
#define FLTSIM_INI_CHUNK_H

#include <cstddef>
#include <string_view>

namespace fltsim::ini {

class Chunk {
 public:
  Chunk() = default;

  static Chunk Original(size_t offset, size_t length) {
    Chunk chunk;
    chunk.offset_ = offset;
    chunk.length_ = length;
    return chunk;
  }

  // `stored` must stay valid as long as the chunk: text of a TextStore.
  static Chunk Owned(std::string_view stored) {
    Chunk chunk;
    chunk.owned_ = stored.data() != nullptr ? stored.data() : "";
    chunk.length_ = stored.size();
    return chunk;
  }

  // The chunk's bytes; `original` is the document's original text. (Original
  // chunks keep an offset, not a pointer: the original string may move with
  // its document.)
  std::string_view View(std::string_view original) const {
    if (owned_ != nullptr) return std::string_view(owned_, length_);
    return original.substr(offset_, length_);
  }

  bool is_original() const { return owned_ == nullptr; }
  // Where an original chunk starts in the original text.
  size_t offset() const { return offset_; }
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

 private:
  const char* owned_ = nullptr;  // null for a range of the original
  size_t offset_ = 0;
  size_t length_ = 0;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_CHUNK_H
