// Writing a document's pieces to a file in whole pages.
//
// A document is a few long runs (untouched stretches of the file, the text
// of edits kept side by side) and, after scattered edits, many short ones.
// Long runs go to the file as they are; short ones are gathered, so that a
// document of thousands of pieces still takes few system calls. (Gathering
// everything would copy the whole file once more.)
//
// Every write but the last starts and ends on a page boundary of the file.
// Written in pieces that split pages, a file took measurably longer to
// flush to disk (on ext4: a quarter longer at 0.75 MiB, a third at 7.6
// MiB), so a long run is topped up from the gathered bytes, or cut at a
// boundary with the cut-off bytes gathered.
#ifndef FLTSIM_PLATFORM_PAGE_WRITER_H
#define FLTSIM_PLATFORM_PAGE_WRITER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::platform {

// Writes the pieces in order through `write_all(bytes)`, which writes all of
// `bytes` or returns false; false as soon as one write fails.
template <typename WriteAll>
bool WriteInWholePages(const std::vector<std::string_view>& pieces, const WriteAll& write_all) {
  constexpr size_t kPage = 4096;
  constexpr size_t kBufferSize = size_t{64} * 1024;  // whole pages
  constexpr size_t kLongRun = size_t{16} * 1024;
  std::string buffer;  // what follows the whole pages written so far
  auto flush = [&] {
    bool written = write_all(std::string_view(buffer));
    buffer.clear();
    return written;
  };
  auto gather = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      if (buffer.capacity() == 0) buffer.reserve(kBufferSize);
      std::string_view part = bytes.substr(0, kBufferSize - buffer.size());
      buffer.append(part);
      bytes.remove_prefix(part.size());
      if (buffer.size() == kBufferSize && !flush()) return false;
    }
    return true;
  };
  for (std::string_view piece : pieces) {
    // A run too short to fill a page once the buffer is topped up is gathered.
    if (piece.size() < kLongRun + kPage) {
      if (!gather(piece)) return false;
      continue;
    }
    if (!buffer.empty()) {
      std::string_view top_up = piece.substr(0, (kPage - buffer.size() % kPage) % kPage);
      buffer.append(top_up);
      piece.remove_prefix(top_up.size());
      if (!flush()) return false;
    }
    size_t whole_pages = piece.size() - piece.size() % kPage;
    if (!write_all(piece.substr(0, whole_pages)) || !gather(piece.substr(whole_pages))) {
      return false;
    }
  }
  return buffer.empty() || flush();
}

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_PAGE_WRITER_H
