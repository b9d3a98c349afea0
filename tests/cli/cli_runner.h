// Running the fltsim program as a user does, from a shell, and reading what
// it printed and its exit status.
#ifndef FLTSIM_TESTS_CLI_CLI_RUNNER_H
#define FLTSIM_TESTS_CLI_CLI_RUNNER_H

#include <string>
#include <vector>

namespace fltsim::testing {

struct CliResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the program named by FLTSIM_CLI with `arguments`, stdin empty.
CliResult RunCli(const std::vector<std::string>& arguments);

// The same with stdout sent to `destination` (a device such as /dev/full);
// CliResult::out stays empty.
CliResult RunCliWithOutputTo(const std::string& destination,
                             const std::vector<std::string>& arguments);

// The same as an unprivileged user when the tests run as root, so that file
// permissions apply (CI runs as root). Returns false, running nothing, when
// that is not possible here; `directory` is made accessible to that user.
bool RunCliUnprivileged(const std::vector<std::string>& arguments, const std::string& directory,
                        CliResult* result);

// Runs a shell command line; returns its exit status.
int RunShell(const std::string& command);

// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_CLI_CLI_RUNNER_H
