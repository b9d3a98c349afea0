// Preparing the configuration file before an operation, and section names.
#ifndef FLTSIM_FRAME_CONFIG_FILE_H
#define FLTSIM_FRAME_CONFIG_FILE_H

#include <optional>
#include <string>

#include "frame/status.h"

namespace fltsim {

// True when the file exists and this process can open it for reading while no
// other process holds it. Nothing stays open afterwards.
bool ConfigFileIsOpenable(const char* path);

// Clears the file's read-only state when it is set; keeps every other
// permission or attribute bit and the file's times. Never restores it.
void MakeConfigFileWritable(const char* path);

// The file checks that start every operation on a whole family of sections:
// the open check, and for writing operations the read-only attribute cleared.
// An operation nested in an open edit of the same file was checked by the
// call that opened it, and skips them.
Status PrepareForReading(const char* path);
Status PrepareForWriting(const char* path);

// printf-style formatting of a section name of at most 127 characters (a
// 128-byte buffer). nullopt when the name would not fit: a cut name would
// read or edit a different section.
std::optional<std::string> FormatSectionName(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fltsim

#endif  // FLTSIM_FRAME_CONFIG_FILE_H
