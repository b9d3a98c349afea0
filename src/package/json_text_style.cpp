/*
 * Reads how a JSON text is laid out into a JsonTextStyle, and gives freshly dumped text the same
 * line ends, final line end and byte order mark.
 */
#include "package/json_text_style.h"

namespace fltsim::package {

JsonTextStyle StyleOf(std::string_view text) {
  JsonTextStyle style;
  style.byte_order_mark = text.starts_with("\xEF\xBB\xBF");
  style.crlf = text.find("\r\n") != std::string_view::npos;
  size_t end = text.find_last_not_of(" \t\r\n");
  style.final_newline = end != std::string_view::npos && end + 1 < text.size();
  size_t newline = text.find('\n');
  // No line break before the last visible character means one line: "{}\n" gives -1, yet keeps its
  // final newline.
  if (newline == std::string_view::npos || end == std::string_view::npos || newline > end) {
    style.indent = -1;
    return style;
  }
  size_t start = newline + 1;
  size_t blank = start;
  while (blank < text.size() && (text[blank] == ' ' || text[blank] == '\t')) ++blank;
  // An unindented second line leaves the default of 4 spaces.
  if (blank > start) {
    style.indent_char = text[start];
    style.indent = static_cast<int>(blank - start);
  }
  return style;
}

std::string Styled(std::string text, const JsonTextStyle& style) {
  if (style.crlf) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    // JSON escapes line breaks within strings, so each '\n' here ends a line.
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    text = std::move(crlf);
  }
  if (style.final_newline) text += style.crlf ? "\r\n" : "\n";
  if (style.byte_order_mark) text.insert(0, "\xEF\xBB\xBF");
  return text;
}

}  // namespace fltsim::package
