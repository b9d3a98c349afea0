// The one place where the terminal differs between systems.
#ifndef FLTSIM_CLI_CONSOLE_H
#define FLTSIM_CLI_CONSOLE_H

#include <string>
#include <vector>

namespace fltsim::cli {

// Makes stdout and stderr write bytes exactly as given. A diff must reach
// `patch` with the file's own line endings, so Windows' text mode, which
// turns every LF into CR LF, is switched off. On Windows a console shows
// the program's text in the ANSI code page, as a file or pipe gets it,
// while the program runs.
void SetUpStandardStreams();

// The words after the program's name, as the core takes them: 8-bit strings
// in the system's code page. Windows keeps a program's arguments as wide
// characters and gives the narrow argv look-alikes for those the ANSI code
// page lacks (an omega becomes an O), which would name another file: there
// the wide arguments are read and converted, and one that the code page
// cannot hold exactly is refused: *refused then says which, and why.
std::vector<std::string> ProgramWords(int argc, char** argv, std::string* refused);

// Whether those words are UTF-8 (POSIX terminals), rather than the ANSI
// code page's bytes (Windows), which 8-bit files are already written in.
bool ProgramWordsAreUtf8();

// True when stderr is a terminal, where a person watches progress.
bool StandardErrorIsTerminal();

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CONSOLE_H
