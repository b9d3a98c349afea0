/*
 * Builds a change's success message in the chosen style and writes it to stdout in one piece.
 */
#include "change_report.h"

#include <cstdio>

namespace fltsim::cli {

bool PrintReport(ReportStyle style, const std::string& path, const ChangeReport& report) {
  std::string out;
  if (style == ReportStyle::kLine) out = report.line + "\n";
  if (style == ReportStyle::kJson) {
    JsonWriter json;
    json.BeginObject();
    json.Member("file", path);
    // Calling an empty std::function would throw, so a report without members skips this.
    if (report.members) report.members(json);
    json.Member("message", report.line);
    json.EndObject();
    out = json.Finish();
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Buffered output may fail only when flushed, so the flush is checked even with --quiet.
  return std::fflush(stdout) == 0;
}

std::string Counted(size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace fltsim::cli
