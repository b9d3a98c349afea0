// The commands of the fltsim host. Each takes the words after its name and
// returns the exit status (exit_codes.h); a UsageError it throws becomes 2.
#ifndef FLTSIM_CLI_COMMANDS_H
#define FLTSIM_CLI_COMMANDS_H

#include <string>
#include <vector>

namespace fltsim::cli {

using Words = std::vector<std::string>;

int RunList(const Words& words);
int RunShow(const Words& words);
int RunAdd(const Words& words);
int RunDelete(const Words& words);
int RunRemove(const Words& words);
int RunReplace(const Words& words);
int RunReplaceAll(const Words& words);
int RunCheck(const Words& words);
int RunImport(const Words& words);
int RunSet(const Words& words);
int RunGet(const Words& words);
int RunRename(const Words& words);
int RunRenumber(const Words& words);
int RunLayout(const Words& words);

struct Command {
  const char* name;
  const char* summary;  // one line for the overview
  int (*run)(const Words& words);
};

// Every command, in the order the overview lists them.
const std::vector<Command>& AllCommands();

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_COMMANDS_H
