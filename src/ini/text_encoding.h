// Telling the text the engine edits (bytes in one 8-bit code page, or
// UTF-8) from UTF-16, which it cannot edit: its lines end in two bytes, and
// a line the engine wrote into it would not decode. Such a file is refused
// rather than half-read.
#ifndef FLTSIM_INI_TEXT_ENCODING_H
#define FLTSIM_INI_TEXT_ENCODING_H

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace fltsim::ini {

enum class TextEncoding {
  kEightBit,  // one byte a character (a code page, or UTF-8): the engine's
  kUtf16LittleEndian,
  kUtf16BigEndian,
};

// The encoding of a file from its first bytes: a UTF-16 byte-order mark (FF
// FE or FE FF), or without one the pattern UTF-16 gives Latin text: each
// character its byte and a NUL, in the byte order's order, from the first
// character on (a file's first line is a header, a comment, a name or
// blank). 8-bit text holds few NUL bytes, and binary data few such pairs;
// so a first pair of one kind and most pairs of its first 512 bytes (ASCII
// in any file: headers, keys) decide it. Anything else is 8-bit, as the
// platform reads it: "[fltsim.0]" then a value of NUL-separated letters is
// no UTF-16.
inline TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return TextEncoding::kUtf16LittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return TextEncoding::kUtf16BigEndian;
  size_t pairs = std::min(bytes.size(), size_t{512}) / 2;
  if (pairs == 0) return TextEncoding::kEightBit;
  size_t nul_second = 0;
  size_t nul_first = 0;
  for (size_t i = 0; i < pairs; ++i) {
    bool first_is_nul = bytes[2 * i] == '\0';
    bool second_is_nul = bytes[2 * i + 1] == '\0';
    if (second_is_nul && !first_is_nul) ++nul_second;
    if (first_is_nul && !second_is_nul) ++nul_first;
  }
  bool starts_nul_second = bytes[0] != '\0' && bytes[1] == '\0';
  bool starts_nul_first = bytes[0] == '\0' && bytes[1] != '\0';
  if (starts_nul_second && 2 * nul_second > pairs) return TextEncoding::kUtf16LittleEndian;
  if (starts_nul_first && 2 * nul_first > pairs) return TextEncoding::kUtf16BigEndian;
  return TextEncoding::kEightBit;
}

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_TEXT_ENCODING_H
