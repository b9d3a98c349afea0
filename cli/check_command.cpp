// check: reports what in a file would trip the library or the simulator.
#include <cstdio>
#include <string>

#include "arguments.h"
#include "check_findings.h"
#include "commands.h"
#include "exit_codes.h"
#include "json_writer.h"

namespace fltsim::cli {
namespace {

const char kCheckHelp[] =
    "usage: fltsim check FILE [--json]\n"
    "\n"
    "Looks for what users of livery tools are bitten by:\n"
    "  duplicate-title   a title in several variation sections (only the first is kept)\n"
    "  numbering-gap     fltsim.N missing or empty (the simulator stops at the first gap)\n"
    "  unread-section    a section named like a variation that is not read as one\n"
    "                    ([fltsim.01], [fltsim.x], or a repeated section)\n"
    "  duplicate-key     a key repeated in one section (readers use the first)\n"
    "  missing-texture   texture=X with no folder texture.X beside the file\n"
    "One finding a line, FILE:LINE: [SECTION] message. Exit status 0 when there is\n"
    "nothing to report, 1 when there is (or the file cannot be read).\n"
    "\n"
    "  --json   one JSON object: {\"file\", \"clean\", \"findings\": [{\"kind\", \"section\",\n"
    "           \"line\" (absent for a missing section), \"message\"}]}\n";

std::string FindingsText(const std::string& path, const std::vector<Finding>& findings) {
  if (findings.empty()) return path + ": no problems found\n";
  std::string out;
  for (const Finding& finding : findings) {
    out += path + ":" + (finding.line > 0 ? std::to_string(finding.line) + ":" : "") + " [" +
           finding.section + "] " + finding.kind + ": " + finding.message + "\n";
  }
  out += path + ": " + std::to_string(findings.size()) +
         (findings.size() == 1 ? " problem" : " problems") + " found\n";
  return out;
}

std::string FindingsJson(const std::string& path, const std::vector<Finding>& findings) {
  JsonWriter json;
  json.BeginObject();
  json.Member("file", path);
  json.Member("clean", findings.empty());
  json.Key("findings");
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
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Finish();
}

}  // namespace

int RunCheck(const Words& words) {
  Arguments arguments = Arguments::Parse(words, {{"json", false}});
  if (arguments.help()) {
    std::fputs(kCheckHelp, stdout);
    return kExitOk;
  }
  const std::string& path = arguments.Positional({"FILE"})[0];
  std::vector<Finding> findings;
  if (Status checked = CheckFile(path.c_str(), &findings); !checked.ok()) {
    return ReportFailure(path, checked);
  }
  std::string report = arguments.flag("json") ? FindingsJson(path, findings)
                                              : FindingsText(path, findings);
  std::fwrite(report.data(), 1, report.size(), stdout);
  return findings.empty() ? kExitOk : kExitFailed;
}

}  // namespace fltsim::cli
