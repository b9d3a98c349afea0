/*
 * Runs a program with its standard output on a pipe, gathers what it prints until the pipe closes,
 * and only then collects its exit status. A separate helper reads this process's own peak memory
 * from /proc.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fltsim::bench {

ChildResult RunSelf(const std::vector<std::string>& arguments) {
  return RunProgram(std::filesystem::read_symlink("/proc/self/exe").string(), arguments);
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  // argv wants writable pointers, so the strings are copied. The copies must not change or move
  // once their addresses are in `argv`.
  std::vector<std::string> copies = arguments;
  std::string name = program;
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // posix_spawn rather than fork: it copies none of the benchmark's memory
  // (which holds every measured file), so a timed process's start costs
  // what it would cost from a small parent.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  pid_t child = 0;
  int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  // posix_spawn returns its error number directly and leaves no child to wait for, so only the
  // pipe's read end remains to be closed.
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    throw std::runtime_error("cannot start " + program);
  }
  ChildResult result;
  char buffer[256];
  // read returns 0 only when no write end is open, which is why the parent closed its own above.
  // Draining the pipe before waitpid matters too: a child with more output than the pipe holds
  // would block and never exit.
  for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal counts as failed, just like one with a non-zero exit code.
  result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stoll skips the blanks and stops at the unit: "VmHWM:  2048 kB" gives 2048, hence 2097152
    // bytes.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // in kB
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

}  // namespace fltsim::bench
