/*
 * Times a floor program and the command by turns on one file and summarises the pairs. The floor
 * has to write the bytes that the command writes, so a file holding them is obtained from
 * `outputs` first, with a callback that runs the command; without it no pair is run.
 */
#include "command_line_set.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <vector>

#include "child_process.h"

namespace fltsim::bench {
namespace {

// The process's time from its start to its exit; negative when it failed.
double TimeProcess(const std::string& program, const std::vector<std::string>& arguments,
                   std::string* error) {
  auto start = std::chrono::steady_clock::now();
  ChildResult child = RunProgram(program, arguments);
  auto end = std::chrono::steady_clock::now();
  if (!child.succeeded) {
    // Keeps the first failure's message, which later failures in the same series do not replace.
    if (error->empty()) *error = program + " failed: " + child.output;
    return -1;
  }
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

FirstCallSummary MeasureCommandLineSet(const std::string& command_line,
                                       const std::string& floor_program, const BenchFile& file,
                                       int repetitions, FloorOutputs* outputs) {
  std::cerr << "command line: set on " << file.label << "\n";
  const std::vector<std::string> set = {"set", file.path, file.middle_title, "atc_id=N4711",
                                        "--quiet"};
  PairedSamples samples;
  const std::string* output = outputs->PathFor(
      file, kCommandLineSet, [&] { return TimeProcess(command_line, set, &samples.error) >= 0; });
  for (int run = 0; output != nullptr && run < repetitions; ++run) {
    Restore(file);
    // Both processes rewrite the file, so it is restored before each of them and both start from
    // the same bytes.
    double floor = TimeProcess(floor_program, {file.path, *output}, &samples.error);
    Restore(file);
    double call = TimeProcess(command_line, set, &samples.error);
    // A pair counts only when both halves succeeded, a failed one having returned -1; a lone time
    // would have no partner for its ratio.
    if (floor > 0 && call >= 0) samples.Add(call, floor);
  }
  // Undoes the last command's edit, so the next user of this file finds its pristine bytes.
  Restore(file);
  FirstCallSummary summary = Summarise(file, kCommandLineSet, samples);
  if (output != nullptr) {
    summary.written_bytes = static_cast<int64_t>(std::filesystem::file_size(*output));
  }
  summary.peak_growth = -1;  // not measured: the process is not ours
  return summary;
}

}  // namespace fltsim::bench
