// Text of 8-bit bytes in no declared encoding, as UTF-8 sees it: which bytes
// are valid UTF-8, and the text a reader of UTF-8 gets for the others.
#ifndef FLTSIM_CLI_UTF8_TEXT_H
#define FLTSIM_CLI_UTF8_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace fltsim::cli {

// The length of the valid UTF-8 sequence of two to four bytes at the start
// of `text`, or 0 (also for an ASCII byte).
size_t Utf8SequenceLength(std::string_view text);

// True when `text` is valid UTF-8 throughout, as a UTF-8 terminal shows it.
bool IsValidUtf8(std::string_view text);

// The text a JSON reader gets back from JsonQuote(text), as UTF-8: `text`
// with each byte that is not part of valid UTF-8 turned into the character
// of that number (its Latin-1 reading). A title copied from JSON output is
// matched through it.
std::string AsJsonReadsBack(std::string_view text);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_UTF8_TEXT_H
