// check: reports what in files or whole trees would trip the library or the
// simulator.
#include <cstdio>
#include <string>

#include "arguments.h"
#include "check_findings.h"
#include "commands.h"
#include "config_tree.h"
#include "core_api/file_services.h"
#include "exit_codes.h"
#include "json_writer.h"
#include "package_findings.h"
#include "progress_line.h"

namespace fltsim::cli {
namespace {

// Checks the configuration files found under the given paths and prints what is wrong with them,
// as text or as JSON. The file list feeds a loop that gathers each file's findings and notes in a
// FileReport, which the text or JSON functions turn into one string for stdout. A PackageChecks
// object lives across that loop, takes in the text of the files that could be read, and afterwards
// yields layout reports that are printed the same way. Three counters kept along the way decide
// the closing summary and the exit status.
const char kCheckHelp[] =
    "usage: fltsim check PATH... [--json]\n"
    "\n"
    "Checks each file PATH, and every aircraft.cfg and sim.cfg in each folder PATH\n"
    "and its subfolders (a whole SimObjects folder, say), for what users of livery\n"
    "tools are bitten by. Folder names match ignoring letter case, as on Windows.\n"
    "  duplicate-title   a title in several variation sections (only the first is kept)\n"
    "  numbering-gap     fltsim.N missing or empty: the simulator stops at the first gap\n"
    "                    (fltsim renumber FILE numbers them from fltsim.0)\n"
    "  unread-section    a section named like a variation that is not read as one\n"
    "                    ([fltsim.01], [fltsim.x], or a repeated section); one with a\n"
    "                    title is adopted by fltsim renumber FILE\n"
    "  duplicate-key     a key repeated in one section (readers use the first)\n"
    "  empty-title       a variation without a title\n"
    "  empty-sim         a variation without a sim, where others have one\n"
    "  missing-texture   texture=X with no folder texture.X beside the file\n"
    "  unused-texture    a folder texture.X that no variation names\n"
    "  missing-model     model=X with no folder model.X (model for an empty value)\n"
    "  missing-panel     panel=X with no folder panel.X\n"
    "  missing-sound     sound=X with no folder sound.X\n"
    "                    (none of the three beside a livery whose [VARIATION] names a\n"
    "                    base_container: they are the base aircraft's)\n"
    "In a livery package (a folder holding manifest.json and layout.json):\n"
    "  shared-title      a title that variations of several files of packages use\n"
    "  missing-thumbnail a texture.X folder without thumbnail.jpg\n"
    "  fallback-gap      texture.cfg's fallback.N not numbered from 1 without a gap\n"
    "  missing-fallback  a fallback to a folder that is not there, in an aircraft\n"
    "                    folder of a package checked (others cannot be checked)\n"
    "  layout-unlisted, layout-missing, layout-size, layout-unreadable: layout.json\n"
    "                    does not list the package's files as they are (reported\n"
    "                    for PKG/layout.json; fltsim layout PKG rebuilds it)\n"
    "Notes, which are not problems: base-container (where model, panel and sound\n"
    "are checked), modular-aircraft (livery.cfg liveries, which fltsim does not read).\n"
    "A value that holds a path (sound=\\..\\..\\Other\\sound) names it from the\n"
    "aircraft's folder, as the simulator resolves it (\"sound.\" loses its dot, \"..\"\n"
    "climbs): ../Other/sound here.\n"
    "\n"
    "One finding a line, FILE:LINE: [SECTION] KIND: MESSAGE, grouped by file, then\n"
    "a count. Exit status 0 when there is nothing to report, 1 when there is, 3\n"
    "when a file or folder could not be read.\n"
    "\n"
    "  --json   one JSON object a line for each file: {\"file\", \"clean\",\n"
    "           \"findings\": [{\"kind\", \"section\", \"line\" (absent when there is\n"
    "           none), \"message\", and \"title\", \"key\", \"folder\", \"file\" or \"fix\"}],\n"
    "           \"notes\": [the same]}; \"package\": its package, when it is in one;\n"
    "           for a file that could not be read, also \"error\"\n";

// The result for one file or one package layout. Findings and notes are kept apart because only
// findings are counted and make a file unclean.
struct FileReport {
  std::string path;
  // ok() here means the file was read; any other status carries the reason it was not.
  Status unreadable;
  std::vector<Finding> findings;
  std::vector<Finding> notes;  // not problems
  std::string package;         // empty outside one
};

// A line of 0 or an empty section is left out of the text, so a note on a whole file reads
// "a/livery.cfg: note: KIND: MESSAGE".
std::string NotesText(const FileReport& report) {
  std::string out;
  for (const Finding& note : report.notes) {
    out += report.path + ":" + (note.line > 0 ? std::to_string(note.line) + ":" : "") +
           (note.section.empty() ? "" : " [" + note.section + "]") + " note: " + note.kind +
           ": " + note.message + "\n";
  }
  return out;
}

// Writes only the array, so the caller must have written its key first.
void FindingsMembers(JsonWriter& json, const std::vector<Finding>& findings) {
  json.BeginArray();
  for (const Finding& finding : findings) {
    json.BeginObject();
    json.Member("kind", finding.kind);
    json.Member("section", finding.section);
    if (finding.line > 0) {
      json.Key("line");
      json.Integer(static_cast<long long>(finding.line));
    }
    json.Member("message", finding.message);
    // Details become members of the finding's own object, beside "kind" and "message", so their
    // names must differ from the four fixed ones.
    for (const auto& [name, value] : finding.details) json.Member(name, value);
    json.EndObject();
  }
  json.EndArray();
}

// Notes come first in either case. A file without findings gives just its notes, possibly an empty
// string, unless `only_file` asks for the closing line.
std::string FindingsText(const FileReport& report, bool only_file) {
  const std::string& path = report.path;
  if (report.findings.empty()) {
    return NotesText(report) + (only_file ? path + ": no problems found\n" : "");
  }
  std::string out = NotesText(report);
  for (const Finding& finding : report.findings) {
    out += path + ":" + (finding.line > 0 ? std::to_string(finding.line) + ":" : "") +
           (finding.section.empty() ? "" : " [" + finding.section + "]") + " " + finding.kind +
           ": " + finding.message + "\n";
  }
  size_t count = report.findings.size();
  return out + path + ": " + std::to_string(count) + (count == 1 ? " problem" : " problems") +
         " found\n";
}

std::string FindingsJson(const FileReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Member("file", report.path);
  if (!report.package.empty()) json.Member("package", report.package);
  // An unreadable file has no findings either, so the status must be tested too, or it would pass
  // as clean.
  json.Member("clean", report.unreadable.ok() && report.findings.empty());
  if (!report.unreadable.ok()) json.Member("error", FailureLine(report.path, report.unreadable.message()));
  json.Key("findings");
  FindingsMembers(json, report.findings);
  // Unlike "findings", which is written even as an empty array, "notes" is absent when there are
  // none.
  if (!report.notes.empty()) {
    json.Key("notes");
    FindingsMembers(json, report.notes);
  }
  json.EndObject();
  return json.Finish();
}

// Writes by length and without a format string, so a percent sign in a path or message comes out
// as it is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Zero takes the plural: "0 files".
std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int RunCheck(const Words& words) {
  Arguments arguments = Arguments::Parse(words, {{"json", false}});
  if (arguments.help()) {
    Print(kCheckHelp);
    return kExitOk;
  }
  const std::vector<std::string>& paths = arguments.OneOrMore("PATH");
  const bool json = arguments.flag("json");
  std::vector<FoundFile> files = FindConfigFiles(paths);
  PackageChecks packages(files);
  // A single file named on the command line is reported even when clean;
  // in a tree only the files with something to say are.
  const bool only_file = files.size() == 1 && paths.size() == 1 && files[0].path == paths[0];

  size_t with_findings = 0;
  size_t unreadable = 0;
  size_t total_findings = 0;
  {
    ProgressLine progress(files.size());
    for (const FoundFile& file : files) {
      // The status from the search is carried over, so an entry that already failed there skips
      // both branches below and is reported as unreadable.
      FileReport report{file.path, file.unreadable, {}, {}, packages.PackageOf(file.path)};
      if (report.unreadable.ok() && IsModularLiveryFile(file.path)) {
        report.notes.push_back({"modular-aircraft", "", 0,
                                "a modular aircraft's livery.cfg, which fltsim does not read "
                                "or check", {}});
      } else if (report.unreadable.ok()) {
        // Must run before packages.Add, which is handed the same vector: CheckFile starts by
        // clearing it.
        report.unreadable = CheckFile(file.path.c_str(), &report.findings);
        std::string text;
        if (report.unreadable.ok() && platform::ReadWholeFile(file.path.c_str(), &text).ok()) {
          packages.Add(file.path, text, &report.findings, &report.notes);
        }
      }
      // Stepped before the `continue` below, so unreadable files count towards the total given to
      // the progress line.
      progress.Step();
      if (!report.unreadable.ok()) {
        ++unreadable;
        // With --json the failure stays in the output as an object with "error", so each file
        // found still has its own object.
        if (json) {
          Print(FindingsJson(report));
        } else {
          ReportFailure(report.path, report.unreadable);
        }
        continue;
      }
      if (!report.findings.empty()) ++with_findings;
      total_findings += report.findings.size();
      // In text mode a clean file without notes prints an empty string here; with --json it still
      // gets its object.
      Print(json ? FindingsJson(report) : FindingsText(report, only_file));
    }
  }
  // Each package's layout, as one more report of its own.
  const std::vector<LayoutReport> layouts = packages.LayoutReports();
  for (const LayoutReport& layout : layouts) {
    FileReport report{layout.path, Status::Ok(), layout.findings, {}, layout.package};
    // A layout counts as one more file with findings: 2 problems in an aircraft.cfg and 3 in a
    // layout end as "5 problems in 2 files".
    if (!report.findings.empty()) ++with_findings;
    total_findings += report.findings.size();
    if (json || !report.findings.empty()) {
      Print(json ? FindingsJson(report) : FindingsText(report, false));
    }
  }
  // A single named file has already had its own closing line or failure message, and JSON output
  // must hold nothing but objects.
  if (!json && !only_file) {
    // Cannot go below zero, since `unreadable` grows at most once for each entry of `files`.
    std::string summary = "checked " + Plural(files.size() - unreadable, "file", "files");
    if (!layouts.empty()) {
      summary += " and " + Plural(layouts.size(), "package layout", "package layouts");
    }
    summary += ": ";
    summary += with_findings == 0 ? "no problems found"
                                  : Plural(total_findings, "problem", "problems") + " in " +
                                        Plural(with_findings, "file", "files");
    if (unreadable > 0) summary += "; " + Plural(unreadable, "path", "paths") + " could not be read";
    Print(summary + "\n");
  }
  std::fflush(stdout);
  // Tested first, so one unreadable path outweighs problems found in other files: the result is
  // then incomplete, whatever else was found.
  if (unreadable > 0) return kExitUnreadable;
  return with_findings > 0 ? kExitFailed : kExitOk;
}

}  // namespace fltsim::cli
