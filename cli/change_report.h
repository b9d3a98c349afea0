// What a changing command says when it succeeds: one line (`added "T" as
// [fltsim.3]`), a JSON object with --json, or nothing with --quiet.
#ifndef FLTSIM_CLI_CHANGE_REPORT_H
#define FLTSIM_CLI_CHANGE_REPORT_H

#include <functional>
#include <string>

#include "json_writer.h"

namespace fltsim::cli {

enum class ReportStyle { kLine, kJson, kQuiet };

struct ChangeReport {
  std::string line;  // without the line break
  // Writes the object's members after "file" (and before "message", which
  // holds `line`); may be empty.
  std::function<void(JsonWriter& json)> members;
};

// Prints `report` for the change made to `path`; false when stdout fails.
bool PrintReport(ReportStyle style, const std::string& path, const ChangeReport& report);

// "1 key" / "2 keys".
std::string Counted(size_t count, const std::string& one, const std::string& many);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_CHANGE_REPORT_H
