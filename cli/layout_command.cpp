// layout: a package's layout.json (and manifest.json's total_package_size)
// rebuilt from the files on disk, for packages changed by other tools.
#include <cstdio>
#include <filesystem>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "exit_codes.h"
#include "package_layout.h"

namespace fltsim::cli {
namespace {

const char kLayoutHelp[] =
    "usage: fltsim layout PKG... [--dry-run]\n"
    "\n"
    "Rebuilds the layout.json of each package PKG (the folder holding manifest.json\n"
    "and layout.json, or a folder or file inside it) from the files on disk: every\n"
    "file listed with its size and date, except layout.json, manifest.json, what is\n"
    "under _CVT_/ and fltsim's own temporary files and backups (NAME.bak...).\n"
    "Entries of files that did not change keep their place and values (a listed date\n"
    "within 2 s of the file's too: a .zip or a FAT drive keeps times to 2 s); new ones\n"
    "come last. manifest.json's total_package_size follows; nothing else in it\n"
    "changes.\n"
    "The simulator finds a package's files only through layout.json: run this after\n"
    "changing a package with other tools (fltsim's own commands keep it true).\n"
    "\n"
    "One line for each change (added PATH, removed PATH, updated PATH), then one\n"
    "for the package.\n"
    "\n"
    "  --dry-run   print what would change; change nothing\n";

std::string Shown(const std::filesystem::path& path) { return PathText(path); }

// Writes by length, so the text is neither read as a format string nor cut at a zero byte.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

// Handles each PKG on its own: a failure is reported and the loop goes on to the next. `status`
// keeps the code of the latest failure, and a later success does not reset it to kExitOk.
int RunLayout(const Words& words) {
  Arguments arguments = Arguments::Parse(words, {{"dry-run", false}});
  if (arguments.help()) {
    Print(kLayoutHelp);
    return kExitOk;
  }
  const bool dry_run = arguments.flag("dry-run");
  int status = kExitOk;
  for (const std::string& path : arguments.OneOrMore("PKG")) {
    std::error_code error;
    // Tested before the search for a root so that a path that does not exist gets its own message,
    // apart from one that exists but lies outside a package. The error_code form keeps a failed
    // lookup from throwing.
    if (!std::filesystem::exists(TextPath(path), error)) {
      status = ReportUnreadable(path, Status::NotFound(path + ": no such file or folder"));
      continue;
    }
    std::optional<std::filesystem::path> root = FindPackageRoot(TextPath(path));
    if (!root) {
      status = ReportFailure(path,
                             "not in a package: no folder at or above it holds both "
                             "manifest.json and layout.json");
      continue;
    }
    LayoutChanges changes;
    // The changes are collected in a dry run as well; the flag is handed on to RebuildLayout and
    // also selects the wording below.
    if (Status rebuilt = RebuildLayout(*root, dry_run, &changes); !rebuilt.ok()) {
      status = ReportFailure(Shown(*root), rebuilt);
      continue;
    }
    // The report is put together only after the rebuild succeeded and is printed in one piece, so
    // a package that failed shows no change lines on standard output.
    std::string out;
    for (const std::string& line : changes.lines) out += line + "\n";
    std::string layout = Shown(*root / "layout.json");
    if (changes.empty()) {
      out += layout + ": up to date\n";
    } else {
      // One changed line gives ": rebuilt (1 change)", three give ": rebuilt (3 changes)".
      out += layout + (dry_run ? ": not written, would change (" : ": rebuilt (") +
             std::to_string(changes.lines.size()) +
             (changes.lines.size() == 1 ? " change)\n" : " changes)\n");
    }
    Print(out);
  }
  return status;
}

}  // namespace fltsim::cli
