// The files the command-line tests work on: copies of the example aircraft
// and of the corpus in a scratch directory, and their JSON output parsed.
#ifndef FLTSIM_TESTS_CLI_CLI_FILES_H
#define FLTSIM_TESTS_CLI_CLI_FILES_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "cli/json_reader.h"
#include "support/temp_dir.h"

namespace fltsim::testing {

// Copies examples/aircraft (aircraft.cfg and its texture folders) into
// `directory`; returns the path of the copied aircraft.cfg.
inline std::string CopyExample(const TempDir& directory) {
  std::filesystem::copy(FLTSIM_EXAMPLE_AIRCRAFT, directory.path(),
                        std::filesystem::copy_options::recursive);
  return directory.File("aircraft.cfg");
}

// Writes a corpus file into `directory` as aircraft.cfg; returns its path.
inline std::string CopyCorpus(const TempDir& directory, const std::string& name) {
  std::string path = directory.File("aircraft.cfg");
  WriteBytes(path, CorpusBytes(name));
  return path;
}

// The program's stdout parsed as JSON; fails the test when it is not.
inline Json ParsedOutput(const CliResult& result) {
  std::string error;
  std::optional<Json> json = ParseJson(result.out, &error);
  EXPECT_TRUE(json.has_value()) << "not valid JSON (" << error << "):\n" << result.out;
  return json.value_or(Json{});
}

// True when `text` is exactly one line.
inline bool IsOneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_CLI_CLI_FILES_H
