/*
 * Runs work in a child process and reports how it ended, and lists leftover files in a directory.
 * Both runners fork, wait for the child and turn its wait status into one int. Exit codes are 0 to
 * 255, so the negative results cannot be taken for one: -2 means that fork failed.
 */
#include "reliability/reliability_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "fltsim.h"
#include "support/temp_dir.h"

namespace fltsim::testing {

int RunInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    // Stays 255 when body throws, so an exception never unwinds into the parent's test code copied
    // by fork.
    int result = 255;
    try {
      result = body();
    } catch (...) {
    }
    ::_exit(result);  // no exit handlers: they belong to the parent
  }
  if (child < 0) return -2;
  int status = 0;
  // A signal can interrupt waitpid, so a negative result means wait again.
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int seconds) {
  pid_t child = ::fork();
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // The pointers borrow the caller's strings, which live in the child's copy of memory until
    // execv replaces it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (child < 0) return -2;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // With WNOHANG, 0 means the child is still running.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  std::error_code missing;
  // With the error_code overload a missing directory gives an end iterator, so the loop body never
  // runs.
  for (const auto& entry : std::filesystem::directory_iterator(directory, missing)) {
    std::string name = entry.path().filename().string();
    bool beside = name.starts_with(".") &&
                  (name.ends_with(".fltsim-tmp") || name.ends_with(".fltsim-journal"));
    if (beside || name.starts_with("journal-")) found.push_back(name);
  }
  return found;
}

}  // namespace fltsim::testing
