// Writing command-line text into a file that is not UTF-8.
//
// Arguments arrive as UTF-8 (the terminal's, or on Windows converted from
// the console). Old aircraft.cfg files are 8-bit text in the Windows code
// page: UTF-8 bytes written into one would show as two odd characters
// each. So text for such a file is converted to its bytes when every
// character fits, and refused with the reason otherwise.
#ifndef FLTSIM_CLI_FILE_CHARSET_H
#define FLTSIM_CLI_FILE_CHARSET_H

#include <string>
#include <string_view>

#include "core_api/basics.h"
#include "core_api/file_edit.h"

namespace fltsim::cli {

enum class FileCharset {
  kUtf8,      // valid UTF-8 throughout (ASCII included): text is written as given
  kEightBit,  // other 8-bit text: Latin-1, or CP1252, its superset that Windows writes
};

FileCharset CharsetOf(std::string_view bytes);
// The charset of the file the edit holds, as it read it.
FileCharset CharsetOf(const profile::Edit& edit);

// `text` as the file's bytes: unchanged for a UTF-8 file, for ASCII text,
// for text that is not UTF-8 itself (bytes given as bytes) and where the
// arguments come in the code page's bytes (console.h); else each
// character as its CP1252 byte (Latin-1's for U+00A0 to U+00FF). Invalid,
// naming the first character that has no byte there.
Status ToFileText(FileCharset charset, const std::string& text, std::string* converted);
// The same for the file the edit holds, whose charset is looked at only for
// text that is not ASCII (a whole large file takes a while to look at).
Status ToFileText(const profile::Edit& edit, const std::string& text, std::string* converted);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FILE_CHARSET_H
