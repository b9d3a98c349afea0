// Running one changing command on a file, with the two options every changing
// command shares: --dry-run (show the change as a unified diff, change
// nothing) and --backup (keep the previous bytes as FILE.bak).
#ifndef FLTSIM_CLI_FILE_CHANGE_H
#define FLTSIM_CLI_FILE_CHANGE_H

#include <functional>
#include <string>

#include "arguments.h"
#include "base/status.h"

namespace fltsim::cli {

// The options for Arguments::Parse, and their lines for --help.
extern const OptionSpec kDryRunOption;
extern const OptionSpec kBackupOption;
extern const char* const kChangeOptionsHelp;

struct ChangeOptions {
  bool dry_run = false;
  bool backup = false;
  static ChangeOptions From(const Arguments& arguments);
};

// The operation, run on the file whose path it is given: the user's file, or
// for a dry run a scratch copy of it.
using Change = std::function<Status(const char* path)>;

// Runs `change` on `path` as the options say and returns the exit status. A
// failure is reported on stderr naming `path` (never the scratch copy). The
// backup is written before the file is changed, so a failure to keep it
// leaves the file untouched.
int RunChange(const std::string& path, const ChangeOptions& options, const Change& change);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FILE_CHANGE_H
