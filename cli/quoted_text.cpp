#include "quoted_text.h"

#include "console.h"
#include "json_writer.h"
#include "utf8_text.h"

namespace fltsim::cli {

std::string QuotedText(std::string_view text) {
  if (ProgramWordsAreUtf8()) return JsonQuote(AsJsonReadsBack(text));
  // Where the program's text is the system's 8-bit code page (Windows), the
  // bytes are that text already, as the console shows it: only the ASCII
  // between them is escaped (quotes, backslashes and control characters).
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    out += JsonEscaped(text.substr(start, i - start), true);
    start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) ++i;
    out.append(text.substr(start, i - start));
  }
  return out + "\"";
}

}  // namespace fltsim::cli
