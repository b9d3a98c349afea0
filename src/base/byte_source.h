// ByteSource: the bytes of a file to be written, given piece by piece.
//
// A rewrite of every variation of a large file would otherwise have to hold
// the whole new text before the first byte is written, beside the old text
// it was made from. A source instead hands its pieces to a writer one after
// another, and may make each one only when it is asked for it.
#ifndef FLTSIM_BASE_BYTE_SOURCE_H
#define FLTSIM_BASE_BYTE_SOURCE_H

#include <functional>
#include <string_view>
#include <vector>

namespace fltsim {

// Takes one piece; the view is valid only during the call.
using PieceSink = std::function<void(std::string_view piece)>;

// Puts every piece, in order, into `put`; every call puts the same bytes.
using ByteSource = std::function<void(const PieceSink& put)>;

// A source of fixed pieces, which must outlive it.
inline ByteSource SourceOf(const std::vector<std::string_view>& pieces) {
  return [&pieces](const PieceSink& put) {
    for (std::string_view piece : pieces) put(piece);
  };
}

}  // namespace fltsim

#endif  // FLTSIM_BASE_BYTE_SOURCE_H
