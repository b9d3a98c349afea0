/*
 * Builds the one-line failure message and pairs it with an exit status. The reporting functions
 * all end in the string_view form of ReportFailure, which writes to stderr.
 */
#include "exit_codes.h"

#include <cstdio>

namespace fltsim::cli {

std::string FailureLine(std::string_view path, std::string_view reason) {
  std::string line;
  std::string prefix = std::string(path) + ":";
  // For path a.cfg, the reason "a.cfg: locked" stays as it is, while "locked" becomes "a.cfg:
  // locked".
  if (reason.substr(0, prefix.size()) != prefix) line = prefix + " ";
  line.append(reason);
  // Whatever the reason held, the report stays one line.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

int ReportFailure(std::string_view path, std::string_view reason) {
  // The line end is added after FailureLine, which would turn it into a space.
  std::string line = FailureLine(path, reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return kExitFailed;
}

int ReportFailure(std::string_view path, const Status& status) {
  return ReportFailure(path, status.message().empty() ? "failed" : status.message());
}

int ReportUnreadable(std::string_view path, const Status& status) {
  ReportFailure(path, status.message().empty() ? "cannot be read" : status.message());
  return kExitUnreadable;
}

}  // namespace fltsim::cli
