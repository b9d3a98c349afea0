// Telling the text the engine edits (bytes in one 8-bit code page, or
// UTF-8) from UTF-16, which it cannot edit: its lines end in two bytes, and
// a line the engine wrote into it would not decode. Such a file is refused
// rather than half-read.
#ifndef FLTSIM_INI_TEXT_ENCODING_H
#define FLTSIM_INI_TEXT_ENCODING_H

#include <string_view>

namespace fltsim::ini {

enum class TextEncoding {
  kEightBit,  // one byte a character (a code page, or UTF-8): the engine's
  kUtf16LittleEndian,
  kUtf16BigEndian,
};

// The encoding of a file from its first bytes: a UTF-16 byte-order mark
// (FF FE or FE FF), or without one the pattern UTF-16 gives Latin text from
// the file's first character on, a NUL in every other byte. Bytes that are
// mostly NUL, binary, or 8-bit text at the start are not UTF-16 and count as
// 8-bit (the engine reads them as it reads any bytes).
TextEncoding DetectTextEncoding(std::string_view bytes);

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_TEXT_ENCODING_H
