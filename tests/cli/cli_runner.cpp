/*
 * Each call becomes one shell command line: the program and its arguments are quoted, the streams
 * are redirected to files in a scratch directory, and those files are read back once the shell
 * returns. The entry points differ only in where stdout goes and in whether a setpriv prefix
 * stands before the program, which happens when the tests run as root.
 */
#include "cli/cli_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

constexpr const char* kUnprivilegedUser = "--reuid=65534 --regid=65534 --clear-groups";

std::string Program() {
  const char* program = std::getenv("FLTSIM_CLI");
  return program != nullptr ? program : "fltsim";
}

// `stdout_to` empty: the output is captured into CliResult::out.
CliResult Run(const std::string& prefix, const std::vector<std::string>& arguments,
              const std::string& stdout_to = "") {
  TempDir capture;
  std::filesystem::permissions(capture.path(), std::filesystem::perms::all);
  std::string out = stdout_to.empty() ? capture.File("out") : stdout_to;
  std::string err = capture.File("err");
  // The prefix goes in unquoted so that the shell splits it into words, while the program and each
  // argument are quoted and arrive as one word each.
  std::string command = prefix + ShellQuote(Program());
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  command += " </dev/null >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  CliResult result;
  result.status = RunShell(command);
  if (stdout_to.empty()) result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int RunShell(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

CliResult RunCli(const std::vector<std::string>& arguments) { return Run("", arguments); }

CliResult RunCliWithOutputTo(const std::string& destination,
                             const std::vector<std::string>& arguments) {
  return Run("", arguments, destination);
}

bool RunCliUnprivileged(const std::vector<std::string>& arguments, const std::string& directory,
                        CliResult* result) {
  std::string prefix;
  if (::geteuid() == 0) {
    if (RunShell("command -v setpriv >/dev/null") != 0) return false;
    // The new user owns the directory from here on, so the owner permission bits a test has set
    // are the ones that apply to it.
    if (RunShell("chown -R 65534:65534 " + ShellQuote(directory)) != 0) return false;
    prefix = std::string("setpriv ") + kUnprivilegedUser + " ";
    // The build tree may lie where that user cannot reach it.
    if (RunShell(prefix + "test -x " + ShellQuote(Program())) != 0) return false;
  }
  *result = Run(prefix, arguments);
  return true;
}

}  // namespace fltsim::testing
