// Writing a document's pieces to a file in few system calls (POSIX).
//
// A document is a few long runs (untouched stretches of the file, the text
// of edits kept side by side) and, after scattered edits, many short ones.
// Long runs are handed to writev as they are, short ones are copied
// together first, so that a rewritten file of thousands of sections is
// written by one call, and one of many small edits by a call per quarter
// megabyte. (Each call cost more than copying 64 KiB; writing everything
// from one buffer would copy the whole file once more.)
//
// Every batch but the last ends on a page boundary of the file: a file
// written in pieces that split pages took measurably longer to flush to
// disk (on ext4: a quarter longer at 0.75 MiB, a third at 7.6 MiB).
#ifndef FLTSIM_PLATFORM_VECTOR_WRITER_H
#define FLTSIM_PLATFORM_VECTOR_WRITER_H

#include <sys/uio.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::platform {

// Writes the pieces in order through `write_batch(&batch)`, which must write
// every byte of the vector `batch` (at most 1024 entries, the least limit
// POSIX systems allow) or return false; false as soon as a batch fails.
template <typename WriteBatch>
bool WriteInFewCalls(const std::vector<std::string_view>& pieces, const WriteBatch& write_batch) {
  constexpr size_t kPage = 4096;
  constexpr size_t kLongRun = size_t{16} * 1024;  // shorter pieces are copied together
  constexpr size_t kChunk = size_t{64} * 1024;    // from the heap, not mapped afresh
  constexpr size_t kMaxChunks = 4;
  constexpr size_t kMaxPieces = 1024;

  std::vector<iovec> batch;
  size_t batch_bytes = 0;
  std::vector<std::unique_ptr<char[]>> chunks;
  size_t chunk = 0;  // the chunk being filled, and how much of it is
  size_t used = 0;

  auto add = [&](const char* bytes, size_t size) {
    iovec* last = batch.empty() ? nullptr : &batch.back();
    if (last != nullptr && static_cast<const char*>(last->iov_base) + last->iov_len == bytes) {
      last->iov_len += size;
    } else {
      batch.push_back({const_cast<char*>(bytes), size});
    }
    batch_bytes += size;
  };
  auto gather = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      if (chunk == chunks.size()) chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
      size_t size = bytes.size() < kChunk - used ? bytes.size() : kChunk - used;
      char* at = chunks[chunk].get() + used;
      std::memcpy(at, bytes.data(), size);
      add(at, size);
      bytes.remove_prefix(size);
      used += size;
      if (used == kChunk) {
        ++chunk;
        used = 0;
      }
    }
  };
  // Writes the batch; unless it is the last, the bytes after its last page
  // boundary are held back and start the next one.
  auto submit = [&](bool last) {
    std::string held_back;
    size_t excess = last || batch_bytes < kPage ? 0 : batch_bytes % kPage;
    while (excess > 0) {
      iovec& back = batch.back();
      size_t size = excess < back.iov_len ? excess : back.iov_len;
      held_back.insert(0, static_cast<const char*>(back.iov_base) + back.iov_len - size, size);
      back.iov_len -= size;
      batch_bytes -= size;
      excess -= size;
      if (back.iov_len == 0) batch.pop_back();
    }
    if (!batch.empty() && !write_batch(&batch)) return false;
    batch.clear();
    batch_bytes = 0;
    chunk = 0;
    used = 0;
    gather(held_back);
    return true;
  };

  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (piece.size() < kLongRun) {
      gather(piece);
    } else {
      add(piece.data(), piece.size());
    }
    if ((batch.size() + 1 >= kMaxPieces || chunk >= kMaxChunks) && !submit(false)) return false;
  }
  return submit(true);
}

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_VECTOR_WRITER_H
