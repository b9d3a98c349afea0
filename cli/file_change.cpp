#include "file_change.h"

#include <cstdio>

#include "backup.h"
#include "core_api/file_services.h"
#include "exit_codes.h"
#include "import_recovery.h"
#include "package_write.h"
#include "path_text.h"
#include "scratch_copy.h"
#include "unified_diff.h"

namespace fltsim::cli {

const OptionSpec kDryRunOption{"dry-run", false};
const OptionSpec kBackupOption{"backup", false};
const OptionSpec kJsonReportOption{"json", false};
const OptionSpec kQuietOption{"quiet", false};
const char* const kChangeOptionsHelp =
    "  --dry-run   print what would change as a unified diff (for patch); change nothing\n"
    "  --backup    keep the file as it was in FILE.bak, or FILE.bak.1, FILE.bak.2, ...\n"
    "              when that is taken (never overwritten); only when the file changes\n"
    "  --json      say what changed as one JSON object {\"file\", ..., \"message\"}\n"
    "  --quiet     say nothing when the change succeeds\n";

std::vector<OptionSpec> WithChangeOptions(std::vector<OptionSpec> options) {
  options.insert(options.end(), {kDryRunOption, kBackupOption, kJsonReportOption, kQuietOption});
  return options;
}

ChangeOptions ChangeOptions::From(const Arguments& arguments) {
  ChangeOptions options;
  options.dry_run = arguments.flag(kDryRunOption.name);
  options.backup = arguments.flag(kBackupOption.name);
  bool json = arguments.flag(kJsonReportOption.name);
  bool quiet = arguments.flag(kQuietOption.name);
  if (json && quiet) throw UsageError("--json and --quiet cannot be given together");
  if (json) options.report = ReportStyle::kJson;
  if (quiet) options.report = ReportStyle::kQuiet;
  return options;
}

namespace {

// The core names the file it worked on; a dry run must name the user's.
std::string RenamePath(std::string message, const std::string& from, const std::string& to) {
  for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at)) {
    message.replace(at, from.size(), to);
    // Stepping past the inserted text keeps the loop finite when `to` itself contains `from`. An
    // empty `from` would match everywhere, so callers must pass a real path.
    at += to.size();
  }
  return message;
}

// The change in one edit of `file`, committed. `users_file`: the file is
// the user's (not a dry run's copy), whose interrupted import is ended first.
// *opened tells whether the edit read the file.
Status ChangeInOneEdit(const char* file, bool users_file, const Change& change,
                       std::function<Status()> before_change, bool* opened) {
  profile::Edit edit(file, profile::Checks::kWritable);
  *opened = edit.status().ok();
  if (!*opened) return edit.status();
  if (users_file) {
    if (Status settled = SettleImport(edit, ImportAccess::kWriting); !settled.ok()) return settled;
  }
  if (before_change) edit.set_before_change(std::move(before_change));
  if (Status changed = change(edit); !changed.ok()) return changed;
  return edit.Commit();
}

int DryRun(const std::string& path, const std::string& before, const std::string& scratch_folder,
           const Change& change) {
  ScratchCopy copy;
  if (Status created = copy.Create(before, TextPath(scratch_folder)); !created.ok()) {
    return ReportFailure(path, created);
  }
  bool opened = false;
  if (Status changed = ChangeInOneEdit(copy.path().c_str(), false, change, nullptr, &opened);
      !changed.ok()) {
    return ReportFailure(path, RenamePath(changed.message(), copy.path(), path));
  }
  std::string after;
  if (Status read = platform::ReadWholeFile(copy.path().c_str(), &after); !read.ok()) {
    return ReportFailure(path, RenamePath(read.message(), copy.path(), path));
  }
  std::string diff = UnifiedDiff(before, after, path);
  // (Whether the diff reached stdout is checked once all output is done.)
  std::fwrite(diff.data(), 1, diff.size(), stdout);
  PrintPackageDryRun(path, after.size());
  return kExitOk;
}

}  // namespace

int RunChange(const std::string& path, const ChangeOptions& options, const Change& change,
              const ChangeReport* report) {
  if (options.dry_run) {
    // Read first: a missing or unreadable file is reported as such, and the
    // copy needs the bytes.
    std::string before;
    if (Status read = platform::ReadWholeFile(path.c_str(), &before); !read.ok()) {
      return ReportUnreadable(path, read);
    }
    return DryRun(path, before, options.scratch_folder, change);
  }
  std::function<Status()> keep_backup;
  if (options.backup) {
    keep_backup = [&path]() {
      std::string kept_as;
      Status kept = KeepBackup(path, &kept_as);
      if (kept.ok()) return kept;
      return Status::IoError("cannot keep the backup: " + kept.message());
    };
  }
  PackageWriteWatch package(path);  // the package's files as they were
  // The edit reads the file once; only when it cannot is the file read
  // again, to name why (a missing or unreadable file is reported as such).
  bool opened = false;
  if (Status changed = ChangeInOneEdit(path.c_str(), true, change, std::move(keep_backup), &opened);
      !changed.ok()) {
    if (!opened) {
      std::string bytes;
      if (Status read = platform::ReadWholeFile(path.c_str(), &bytes); !read.ok()) {
        return ReportUnreadable(path, read);
      }
    }
    return ReportFailure(path, changed);
  }
  // The layout first: a report that cannot be written changes nothing there.
  int layout_status = FinishPackageWrite(path, package);
  if (report != nullptr && !PrintReport(options.report, path, *report)) {
    return ReportFailure(path, "changed, but cannot write the report");
  }
  return layout_status;
}

}  // namespace fltsim::cli
