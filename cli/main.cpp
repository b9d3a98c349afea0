// fltsim: the command-line host of the fltsim core.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "console.h"
#include "exit_codes.h"

#ifndef FLTSIM_VERSION
#error "the build defines FLTSIM_VERSION from the project version"
#endif

namespace fltsim::cli {
namespace {

// Builds the general help from the command table, so a new row there appears here without further
// work.
std::string Overview() {
  std::string text =
      "usage: fltsim COMMAND ARGUMENTS...\n"
      "       fltsim help COMMAND  (or fltsim COMMAND --help)\n"
      "       fltsim --version\n"
      "\n"
      "Edits the aircraft variations ([fltsim.N] sections) of an aircraft.cfg.\n"
      "\n"
      "commands:\n";
  for (const Command& command : AllCommands()) {
    std::string name = command.name;
    // Pads names to a column of 13: list gets 9 spaces, replace-all gets 2. A name must not exceed
    // 13 characters, because the subtraction is unsigned and would wrap to a huge count.
    text += "  " + name + std::string(13 - name.size(), ' ') + command.summary + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 success (check: nothing found); 1 the operation failed (check:\n"
      "it found problems); 2 the command line cannot be run; 3 a file or folder could\n"
      "not be read.\n";
  return text;
}

// A command's output that did not reach its destination (a full disk, a
// closed pipe) is a failure like any other: the caller would otherwise take
// a cut listing or diff for the whole one. Checked once, after the command.
int CheckStandardOutput(int status) {
  // Cleared first so that a value left by some earlier call is not given as the cause.
  errno = 0;
  // The flush comes first because buffered text may fail only now; ferror then also catches a
  // write that failed earlier, while the command ran.
  bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (written) return status;
  // errno names the cause when the flush failed; an earlier write's is gone.
  std::fprintf(stderr, "fltsim: cannot write the output%s%s\n", errno != 0 ? ": " : "",
               errno != 0 ? std::strerror(errno) : "");
  // A command that already failed keeps its own, more exact status.
  return status == kExitOk ? kExitFailed : status;
}

int RunCommandLine(int argc, char** argv) {
  SetUpStandardStreams();
  std::string refused;
  Words words = ProgramWords(argc, argv, &refused);
  if (!refused.empty()) {
    std::fputs((refused + "\n").c_str(), stderr);
    return kExitUsage;
  }
  if (words.empty()) {
    // With no words at all the help goes to standard error with the usage status. When it is asked
    // for, below, it goes to standard output as a success.
    std::fputs(Overview().c_str(), stderr);
    return kExitUsage;
  }
  // Rewritten as "COMMAND --help", so each command's own help handling serves both forms and an
  // unknown name gets the usual error.
  if (words.front() == "help" && words.size() == 2) words = {words[1], "--help"};
  // Taken after the rewrite above, since replacing the words would leave an earlier reference
  // dangling.
  const std::string& first = words.front();
  if (first == "--help" || first == "-h" || (first == "help" && words.size() == 1)) {
    std::fputs(Overview().c_str(), stdout);
    return kExitOk;
  }
  if (first == "--version") {
    std::fputs("fltsim " FLTSIM_VERSION "\n", stdout);
    return kExitOk;
  }
  for (const Command& command : AllCommands()) {
    if (first != command.name) continue;
    // Usage errors are caught here, where the command's name is known for the message. Other
    // exceptions pass on to main.
    try {
      return command.run(Words(words.begin() + 1, words.end()));
    } catch (const UsageError& error) {
      std::fprintf(stderr, "fltsim %s: %s (see fltsim %s --help)\n", command.name, error.what(),
                   command.name);
      return kExitUsage;
    }
  }
  std::fprintf(stderr, "fltsim: unknown command \"%s\" (see fltsim --help)\n", first.c_str());
  return kExitUsage;
}

// The output check runs only when the command returns; an exception goes past it to main.
int Main(int argc, char** argv) { return CheckStandardOutput(RunCommandLine(argc, argv)); }

}  // namespace

// The one table behind both dispatch and the general help, whose listing follows the order of the
// rows. It is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = {
      {"list", "list the variations in title order (a table, or --json)", RunList},
      {"show", "show the fields and other lines of one variation", RunShow},
      {"import", "install repaints: variation blocks from text, a folder or a .zip", RunImport},
      {"add", "add a variation, or replace the one with its title", RunAdd},
      {"delete", "delete the variation with a title", RunDelete},
      {"remove", "remove a livery whole: its variation and its own texture folder", RunRemove},
      {"set", "set some keys of one variation, in place", RunSet},
      {"get", "print values of one variation", RunGet},
      {"rename", "change the title of one variation, in place", RunRename},
      {"renumber", "number the variations from fltsim.0 without a gap", RunRenumber},
      {"replace", "replace text in the value of one key of one section", RunReplace},
      {"replace-all", "the same in every section PREFIX.0, PREFIX.1, ...", RunReplaceAll},
      {"check", "report duplicate titles, numbering gaps, unread sections, ...", RunCheck},
      {"layout", "rebuild a package's layout.json from the files on disk", RunLayout},
  };
  return commands;
}

}  // namespace fltsim::cli

int main(int argc, char** argv) {
  // Nothing escapes as an exception or a stack trace: one line, status 1.
  try {
    return fltsim::cli::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must come first. It writes a fixed
    // string, which needs no further text to be built when memory has run out.
    std::fputs("fltsim: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fltsim: %s\n", error.what());
  } catch (...) {
    std::fputs("fltsim: unexpected failure\n", stderr);
  }
  // Reached only from the handlers above, as the try block returns on success.
  return fltsim::cli::kExitFailed;
}
