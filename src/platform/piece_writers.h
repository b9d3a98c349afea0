// Writing a document's pieces to a file.
//
// A document is a few long runs (untouched stretches of the file, the text
// of edits kept side by side) and, after scattered edits, many short ones.
// Long runs go to the system as they are; short ones are copied together
// first, so that a document of thousands of pieces still takes few calls.
// (Copying everything into one buffer would copy the whole file once more.)
//
// Every write but the last starts and ends on a page boundary of the file:
// written in pieces that split pages, a file took measurably longer to flush
// to disk (on ext4: a quarter longer at 0.75 MiB, a third at 7.6 MiB).
//
// Two writers: WriteInWholePages issues one write per long run or full
// buffer (Windows, where WriteFile takes one buffer); WriteInFewCalls hands
// long runs and gathered bytes to writev together (POSIX), so that a
// rewritten file of thousands of sections takes one call: each call had cost
// more than copying 64 KiB.
#ifndef FLTSIM_PLATFORM_PIECE_WRITERS_H
#define FLTSIM_PLATFORM_PIECE_WRITERS_H

#if !defined(_WIN32)
#include <sys/uio.h>
#endif

#include <climits>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::platform {

inline constexpr size_t kPage = 4096;
// Pieces shorter than this are copied together; longer ones are written
// from where they are.
inline constexpr size_t kLongRun = size_t{16} * 1024;

// Writes the pieces in order through `write_all(bytes)`, which writes all of
// `bytes` or returns false; false as soon as one write fails.
template <typename WriteAll>
bool WriteInWholePages(const std::vector<std::string_view>& pieces, const WriteAll& write_all) {
  constexpr size_t kBufferSize = size_t{64} * 1024;  // whole pages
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

#if !defined(_WIN32)
// The most pieces one writev takes: the system's limit, at most 1,024 (Linux
// and the BSDs allow exactly that), at least what POSIX guarantees.
#if defined(IOV_MAX)
inline constexpr size_t kMaxWritevPieces = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
inline constexpr size_t kMaxWritevPieces = 16;
#endif

// Writes the pieces in order through `write_batch(&batch)`, which must write
// every byte of the vector `batch` (at most kMaxWritevPieces entries) or
// return false; false as soon as a batch fails.
template <typename WriteBatch>
bool WriteInFewCalls(const std::vector<std::string_view>& pieces, const WriteBatch& write_batch) {
  constexpr size_t kChunk = size_t{64} * 1024;  // from the heap, not mapped afresh
  constexpr size_t kMaxChunks = 4;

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
    if ((batch.size() + 1 >= kMaxWritevPieces || chunk >= kMaxChunks) && !submit(false)) {
      return false;
    }
  }
  return submit(true);
}

#endif  // !defined(_WIN32)

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_PIECE_WRITERS_H
