// Where paths become the program's text and back: the one place.
//
// The program's text is 8-bit, as the core takes it: on POSIX a path's own
// bytes; on Windows the ANSI code page, which the core's file functions
// (CreateFileA and the like) and the DLL's 8-bit exports use, and in which
// the program reads its arguments (console.h). A std::filesystem::path is
// wide on Windows, and libstdc++ would convert it to and from narrow text in
// encodings of its own (each byte as a Latin-1 character in, UTF-8 out), so
// that a path it made from text names another file than the text. So the
// program never lets it convert: walks, copies, renames, temporary folders
// and opens work on the wide path, and every path becomes text, or text a
// path, through these functions.
#ifndef FLTSIM_CLI_PATH_TEXT_H
#define FLTSIM_CLI_PATH_TEXT_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core_api/basics.h"

namespace fltsim::cli {

// The path that `text` names.
std::filesystem::path TextPath(std::string_view text);

// `path` as text, for messages and for comparing a name with one from a
// file. A character that the code page cannot hold becomes '?', which no
// Windows file name holds, so the text never names another file; the core
// is given CorePath's text instead.
std::string PathText(const std::filesystem::path& path);

// PathText with '/' between the names, as messages show paths inside a
// source.
std::string GenericPathText(const std::filesystem::path& path);

// The text by which the core opens `path`. Invalid, naming the path, when
// the code page cannot hold it exactly; *text is PathText(path) then.
Status CorePath(const std::filesystem::path& path, std::string* text);

// The path's name as libzip's zip_open takes it: UTF-8 on Windows (which
// libzip turns into the wide name), the bytes elsewhere.
std::string Utf8PathText(const std::filesystem::path& path);

// std::fopen of `path`, by its wide name on Windows; "x" (make a new file,
// never open one that is there) works there too.
std::FILE* OpenPath(const std::filesystem::path& path, const char* mode);

// The whole file at `path`, as platform::ReadWholeFile reads it (which it
// is on POSIX): NotFound, Unsupported for what is not a regular file (a
// device or a pipe would never end), or why it cannot be read, naming the
// path.
Status ReadPath(const std::filesystem::path& path, std::string* contents);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PATH_TEXT_H
