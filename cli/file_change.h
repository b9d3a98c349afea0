// Running one changing command on a file, with the options every changing
// command shares: --dry-run (show the change as a unified diff, change
// nothing), --backup (keep the previous bytes as FILE.bak, FILE.bak.1, ...),
// and --json or --quiet for what it says when it succeeds (change_report.h).
#ifndef FLTSIM_CLI_FILE_CHANGE_H
#define FLTSIM_CLI_FILE_CHANGE_H

#include <functional>
#include <string>
#include <vector>

#include "arguments.h"
#include "change_report.h"
#include "core_api/basics.h"
#include "core_api/file_edit.h"

namespace fltsim::cli {

// The options for Arguments::Parse, and their lines for --help.
extern const OptionSpec kDryRunOption;
extern const OptionSpec kBackupOption;
extern const char* const kChangeOptionsHelp;

// `options` with the shared ones added.
std::vector<OptionSpec> WithChangeOptions(std::vector<OptionSpec> options);

struct ChangeOptions {
  bool dry_run = false;
  bool backup = false;
  ReportStyle report = ReportStyle::kLine;
  // Where a dry run keeps its copy of the file; empty: the temporary
  // directory.
  std::string scratch_folder;
  // Throws UsageError for --json with --quiet.
  static ChangeOptions From(const Arguments& arguments);
};

// The operation's steps inside an edit of the file (the user's file, or for
// a dry run a scratch copy of it), which RunChange then commits.
using Change = std::function<Status(profile::Edit& edit)>;

// Runs `change` on `path` as the options say and returns the exit status. A
// failure is reported on stderr naming `path` (never the scratch copy); a
// file that cannot be read gives kExitUnreadable. Before the change, what a
// killed import of the file left is ended (import_recovery.h); a dry run,
// which changes nothing, leaves it for the next command. The change may commit the
// edit itself (to act on the result); RunChange commits it otherwise. The
// backup is written only when the file is about to change, while the edit
// holds it, so no other writer's change falls between the copy and the
// change, and a failure to keep it leaves the file untouched.
// When `report` is given, the change fills it in, and it is printed after
// a change that succeeded (a dry run prints its diff instead).
int RunChange(const std::string& path, const ChangeOptions& options, const Change& change,
              const ChangeReport* report = nullptr);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_FILE_CHANGE_H
