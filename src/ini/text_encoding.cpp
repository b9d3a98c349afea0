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
  // a NUL, in the order of the byte order. 8-bit text holds no NUL, and in
  // binary data such pairs are rare; so most pairs of one kind decide it.
  size_t pairs = std::min(bytes.size(), kSampleBytes) / 2;
  size_t nul_second = 0;
  size_t nul_first = 0;
  for (size_t i = 0; i < pairs; ++i) {
    bool first_is_nul = bytes[2 * i] == '\0';
    bool second_is_nul = bytes[2 * i + 1] == '\0';
    if (second_is_nul && !first_is_nul) ++nul_second;
    if (first_is_nul && !second_is_nul) ++nul_first;
  }
  if (2 * nul_second > pairs) return TextEncoding::kUtf16LittleEndian;
  if (2 * nul_first > pairs) return TextEncoding::kUtf16BigEndian;
  return TextEncoding::kEightBit;
}

}  // namespace fltsim::ini
