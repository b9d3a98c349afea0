// Chunk: a run of whole lines of the document's text.
//
// Untouched text stays where the file put it: a chunk refers to a range of
// the original bytes until an edit gives it text of its own. Every chunk
// starts at the beginning of a line, which lets the editor reason about the
// last line of the file by looking at one chunk.
#ifndef FLTSIM_INI_CHUNK_H
#define FLTSIM_INI_CHUNK_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

  static Chunk Owned(std::string text) {
    Chunk chunk;
    chunk.owned_ = true;
    chunk.text_ = std::move(text);
    return chunk;
  }

  // The chunk's bytes; `original` is the document's original text.
  std::string_view View(const std::string& original) const {
    if (owned_) return text_;
    return std::string_view(original).substr(offset_, length_);
  }

  bool empty() const { return owned_ ? text_.empty() : length_ == 0; }

 private:
  size_t offset_ = 0;
  size_t length_ = 0;
  bool owned_ = false;
  std::string text_;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_CHUNK_H
