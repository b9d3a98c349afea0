#include "quoted_text.h"

#include <cstdio>

#include "console.h"
#include "json_writer.h"
#include "utf8_text.h"

namespace fltsim::cli {

std::string QuotedText(std::string_view text) {
  if (ProgramWordsAreUtf8()) return JsonQuote(AsJsonReadsBack(text));
  // Where the program's text is the system's 8-bit code page (Windows), the
  // bytes are that text already, as the console shows it: only quotes,
  // backslashes and control characters are escaped. This is no JSON (the
  // bytes are not UTF-8), so the JSON writer cannot make it; every control
  // character is written as its number, tab too.
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out.append(escape);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

}  // namespace fltsim::cli
