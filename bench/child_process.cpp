#include "child_process.h"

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
  std::string self = program;
  // Prepared before the fork: the child only calls async-signal-safe
  // functions between fork and exec.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  argv.push_back(self.data());
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  ChildResult result;
  char buffer[256];
  for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // in kB
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

}  // namespace fltsim::bench
