/*
 * Validates UTF-8 one sequence at a time. Utf8SequenceLength does the decoding, and the other two
 * functions walk a text with it, handling ASCII bytes themselves because its 0 covers those as
 * well as bad bytes.
 */
#include "utf8_text.h"

namespace fltsim::cli {

size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  size_t length = 0;
  unsigned int lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  unsigned int code = lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // The byte ranges alone still let overlong forms and surrogates through: E0 80 80 has good
  // continuation bytes but decodes to 0, below the 0x800 that three bytes must reach.
  if (code < lowest || code > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = Utf8SequenceLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string AsJsonReadsBack(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0x80 ? Utf8SequenceLength(text.substr(i)) : 1;
    if (length == 0) {
      // A stray E9 becomes C3 A9. Only that one byte is consumed, so the next may still start a
      // valid sequence.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace fltsim::cli
