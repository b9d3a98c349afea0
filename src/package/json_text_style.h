// How a JSON file a generator wrote is laid out: its indent, line ends,
// final line end and byte order mark, read from its text so that a file
// written again keeps them.
#ifndef FLTSIM_PACKAGE_JSON_TEXT_STYLE_H
#define FLTSIM_PACKAGE_JSON_TEXT_STYLE_H

#include <string>
#include <string_view>

namespace fltsim::package {

struct JsonTextStyle {
  int indent = 4;  // -1: on one line
  char indent_char = ' ';
  bool crlf = false;
  bool final_newline = true;
  bool byte_order_mark = false;
};

// The style of `text`: the indent is that of its second line.
JsonTextStyle StyleOf(std::string_view text);

// `text`, dumped with the style's indent and '\n' line ends, given the
// style's line ends, final line end and byte order mark.
std::string Styled(std::string text, const JsonTextStyle& style);

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_JSON_TEXT_STYLE_H
