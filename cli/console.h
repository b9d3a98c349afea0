// The one place where the terminal differs between systems.
#ifndef FLTSIM_CLI_CONSOLE_H
#define FLTSIM_CLI_CONSOLE_H

namespace fltsim::cli {

// Makes stdout and stderr write bytes exactly as given. A diff must reach
// `patch` with the file's own line endings, so Windows' text mode, which
// turns every LF into CR LF, is switched off.
void UseBinaryStandardStreams();

// True when stderr is a terminal, where a person watches progress.
bool StandardErrorIsTerminal();

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CONSOLE_H
