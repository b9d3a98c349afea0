// Text in quotes for a plain (non-JSON) message: `renamed "F-GÉTÉ" to ...`.
#ifndef FLTSIM_CLI_QUOTED_TEXT_H
#define FLTSIM_CLI_QUOTED_TEXT_H

#include <string>
#include <string_view>

namespace fltsim::cli {

// `text` in quotes for a plain message: each byte that is not part of valid
// UTF-8 shown as the character of that number, not as a JSON escape (a
// Latin-1 title reads "F-GÉTÉ", as the user typed it); quotes, backslashes
// and control characters escaped as in JSON, so that it reads unambiguously.
// Where the program's words are the system's 8-bit code page (Windows), its
// bytes are shown as they are: they are that text already.
std::string QuotedText(std::string_view text);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_QUOTED_TEXT_H
