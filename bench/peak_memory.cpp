#include "peak_memory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "operations.h"

namespace fltsim::bench {
namespace {

// The high-water mark of this process image's resident set. Not
// getrusage's ru_maxrss: Linux carries that over exec from the forked copy
// of the parent, so a child would start at the benchmark's own peak and an
// operation smaller than that would show no rise at all. VmHWM belongs to
// the image that exec created.
int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // in kB
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

// Runs this executable as a child with `arguments` and returns what it
// printed.
std::string RunChild(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    std::vector<char*> argv;
    argv.push_back(self.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  std::string output;
  char buffer[256];
  for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<size_t>(count));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("peak-memory child failed: " + arguments[1]);
  }
  return output;
}

}  // namespace

std::map<std::string, int64_t> MeasurePeakMemory(const BenchFile& file) {
  std::map<std::string, int64_t> peaks;
  for (const Operation& operation : Operations()) {
    Restore(file);
    std::string printed =
        RunChild({kPeakMemoryChildFlag, std::string(operation.name), file.path,
                  file.middle_section, file.middle_title, file.title_prefix});
    peaks[std::string(operation.name)] = std::stoll(printed);
  }
  Restore(file);
  return peaks;
}

int RunPeakMemoryChild(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OPERATION FILE SECTION TITLE PREFIX\n", kPeakMemoryChildFlag);
    return 2;
  }
  const Operation* operation = FindOperation(argv[0]);
  if (operation == nullptr) return 2;
  BenchFile file;
  file.path = argv[1];
  file.middle_section = argv[2];
  file.middle_title = argv[3];
  file.title_prefix = argv[4];
  try {
    OperationState state;
    operation->prepare(file, &state);
    int64_t before = PeakResidentBytes();
    operation->run(file, &state);
    int64_t after = PeakResidentBytes();
    std::printf("%lld\n", static_cast<long long>(after - before));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace fltsim::bench
