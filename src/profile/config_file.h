// The checks that prepare the configuration file for an edit, and section
// names.
#ifndef FLTSIM_PROFILE_CONFIG_FILE_H
#define FLTSIM_PROFILE_CONFIG_FILE_H

#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace fltsim {

// RefusedFile, naming the file and the encoding, when `bytes` (the file's
// contents) are UTF-16 text, which the engine cannot edit; else Ok. Both
// profile implementations refuse such a file for every operation.
Status CheckTextEncoding(const char* path, std::string_view bytes);

// printf-style formatting of a section name of at most 127 characters (a
// 128-byte buffer). nullopt when the name would not fit: a cut name would
// read or edit a different section.
std::optional<std::string> FormatSectionName(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fltsim

#endif  // FLTSIM_PROFILE_CONFIG_FILE_H
