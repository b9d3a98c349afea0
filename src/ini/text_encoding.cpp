#include "ini/text_encoding.h"

#include <algorithm>
#include <cstddef>

namespace fltsim::ini {
namespace {

// Enough of the file to see the pattern; a file's first lines are ASCII
// (headers, keys), whatever its values hold.
constexpr size_t kSampleBytes = 512;

}  // namespace

TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return TextEncoding::kUtf16LittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return TextEncoding::kUtf16BigEndian;
  // Without a mark: in UTF-16, each character of Latin text is its byte and
  // a NUL, in the order of the byte order, from the first character on (a
  // file's first line is a header, a comment, a name or blank). 8-bit text
  // holds few NUL bytes, and in binary data such pairs are rare; so a first
  // pair of one kind and most pairs of that kind decide it. A file whose
  // first two bytes are not such a pair is 8-bit text whatever NUL bytes
  // follow, as the platform reads it: "[fltsim.0]" and then a value of
  // NUL-separated letters is no UTF-16.
  size_t pairs = std::min(bytes.size(), kSampleBytes) / 2;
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
