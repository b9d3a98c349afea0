// Which files are UTF-16, which the engine refuses, and which are the 8-bit
// text (or bytes) it edits.
#include "ini/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace fltsim::ini {
namespace {

// `text` (ASCII) as UTF-16, a NUL before or after each byte.
std::string Utf16(std::string_view text, TextEncoding order) {
  std::string wide;
  // One byte becomes two: 'A' (0x41) gives 41 00 in little-endian order and 00 41 in big-endian
  // order.
  for (char c : text) {
    if (order == TextEncoding::kUtf16BigEndian) wide += '\0';
    wide += c;
    if (order == TextEncoding::kUtf16LittleEndian) wide += '\0';
  }
  return wide;
}

struct EncodingCase {
  const char* name;
  // A std::string keeps its own length, so a row can hold NUL bytes that would end a C string.
  std::string bytes;
  TextEncoding expected;
};

TEST(TextEncodingTest, TellsUtf16FromTheTextTheEngineEdits) {
  constexpr auto kLittle = TextEncoding::kUtf16LittleEndian;
  constexpr auto kBig = TextEncoding::kUtf16BigEndian;
  constexpr auto kEight = TextEncoding::kEightBit;
  const std::string config = "[fltsim.0]\r\ntitle=Alpha\r\ntexture=A\r\n";
  // The rows near the border matter most when the detection changes. The odd-length row has 73
  // bytes, 72 of them whole UTF-16 units, and still counts as UTF-16. The last row has 72 NULs in
  // 180 bytes, yet its first 36 bytes are plain text, so many NULs alone do not make a file
  // UTF-16.
  const EncodingCase cases[] = {
      {"little-endian mark", "\xFF\xFE" + Utf16(config, kLittle), kLittle},
      {"big-endian mark", "\xFE\xFF" + Utf16(config, kBig), kBig},
      {"little-endian mark alone", "\xFF\xFE", kLittle},
      {"little-endian without a mark", Utf16(config, kLittle), kLittle},
      {"big-endian without a mark", Utf16(config, kBig), kBig},
      {"little-endian, odd length", Utf16(config, kLittle) + "x", kLittle},
      {"ASCII", config, kEight},
      {"UTF-8 mark", "\xEF\xBB\xBF" + config, kEight},
      {"Latin-1", "[fltsim.0]\ntitle=Caf\xE9\n", kEight},
      {"empty", "", kEight},
      {"one byte", "[", kEight},
      {"only NUL bytes", std::string(4096, '\0'), kEight},
      {"a few NUL bytes in text", config + std::string(3, '\0') + config, kEight},
      {"NUL in every other byte after 8-bit text", config + Utf16(config + config, kLittle),
       kEight},
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(DetectTextEncoding(c.bytes), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace fltsim::ini
