/*
 * Fits command-line text to the encoding of the file it goes into. The file's bytes are classed as
 * UTF-8 or 8-bit, and for an 8-bit file valid UTF-8 text is decoded character by character and
 * mapped to CP1252 bytes. The first character without a byte ends the conversion with an error,
 * and *converted is then left as it was.
 */
#include "file_charset.h"

#include <array>
#include <cstdio>
#include <memory>

#include "console.h"
#include "core_api/file_services.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "utf8_text.h"

namespace fltsim::cli {
namespace {

// The characters of CP1252's bytes 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of `c` in CP1252; -1 when it has none.
int Cp1252Byte(char32_t c) {
  // These ranges have the same numbers in CP1252; U+0080 to U+009F do not, and end as -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == c && c != 0) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Decodes the UTF-8 sequence at text[*i] (valid: the caller checked).
char32_t NextCharacter(const std::string& text, size_t* i) {
  auto byte = static_cast<unsigned char>(text[*i]);
  size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  char32_t lead = byte;
  // Keeps the lead byte's payload bits: E2 82 AC has length 3, so the mask is 0x0F and c goes 0x2,
  // 0x82, 0x20AC.
  char32_t c = length == 1 ? lead : lead & (char32_t{0x3F} >> (length - 1));
  for (size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[*i + k]) & 0x3F);
  }
  *i += length;
  return c;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Status ToFileText(const profile::Edit& edit, const std::string& text, std::string* converted) {
  if (IsAscii(text)) {
    *converted = text;
    return Status::Ok();
  }
  return ToFileText(CharsetOf(edit), text, converted);
}

FileCharset CharsetOf(std::string_view bytes) {
  // One invalid sequence anywhere makes the whole file 8-bit.
  return IsValidUtf8(bytes) ? FileCharset::kUtf8 : FileCharset::kEightBit;
}

FileCharset CharsetOf(const profile::Edit& edit) {
  // The text the edit holds is preferred; the file is read from its path only when there is none.
  if (std::shared_ptr<const std::string> text = profile::SharedFileText(edit)) {
    return CharsetOf(*text);
  }
  std::string bytes;
  (void)platform::ReadWholeFile(edit.path(), &bytes);
  return CharsetOf(bytes);
}

Status ToFileText(FileCharset charset, const std::string& text, std::string* converted) {
  // The last test also guards the loop below, since NextCharacter reads continuation bytes without
  // checking bounds.
  if (charset == FileCharset::kUtf8 || !ProgramWordsAreUtf8() || IsAscii(text) ||
      !IsValidUtf8(text)) {
    *converted = text;
    return Status::Ok();
  }
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // NextCharacter moves i on, so the start is kept to quote the character's own bytes.
    size_t at = i;
    char32_t c = NextCharacter(text, &i);
    int byte = Cp1252Byte(c);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return Status::Invalid("the file is 8-bit text (Latin-1 or CP1252), which has no " +
                             std::string(code) + " " + QuotedText(text.substr(at, i - at)) +
                             " (in " + QuotedText(text) + "); nothing was changed");
    }
    out.push_back(static_cast<char>(byte));
  }
  *converted = std::move(out);
  return Status::Ok();
}

}  // namespace fltsim::cli
