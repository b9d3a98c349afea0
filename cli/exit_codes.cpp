#include "exit_codes.h"

#include <cstdio>

namespace fltsim::cli {

int ReportFailure(std::string_view path, std::string_view reason) {
  std::string line;
  std::string prefix = std::string(path) + ":";
  if (reason.substr(0, prefix.size()) != prefix) line = prefix + " ";
  line.append(reason);
  // Whatever the reason held, the report stays one line.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  return kExitFailed;
}

int ReportFailure(std::string_view path, const Status& status) {
  return ReportFailure(path, status.message().empty() ? "failed" : status.message());
}

}  // namespace fltsim::cli
