// TextStore: the text a Document's edits create, kept in a few large blocks.
//
// Every edited or added chunk used to own a std::string of its own. On a
// file of thousands of rewritten sections that meant one allocation, one
// string object and one piece to write per chunk. The store appends text to
// the current block instead: text kept one after another lies side by side
// in memory, so the document's saving pieces merge into a few long runs, and
// nothing is allocated per chunk.
//
// Kept text never moves and stays valid for the store's lifetime, moves of
// the store included. Nothing is freed before the store is.
#ifndef FLTSIM_INI_TEXT_STORE_H
#define FLTSIM_INI_TEXT_STORE_H

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace fltsim::ini {

class TextStore {
 public:
  // Copies the concatenation of `parts` into the store as one run.
  std::string_view Keep(std::initializer_list<std::string_view> parts);
  std::string_view Keep(std::string_view text) { return Keep({text}); }

 private:
  // Below the size at which the C library maps a block from the system
  // (128 KiB by default) rather than taking it from its heap. A mapped block
  // goes back to the system when freed, so every call paid a page fault for
  // each 4 KiB of text it wrote; heap blocks are reused from call to call.
  static constexpr size_t kBlockSize = 64 * 1024;

  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
  };

  std::vector<Block> blocks_;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_TEXT_STORE_H
