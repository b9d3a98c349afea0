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

unsigned char AddTitle(const std::string& path, const std::string& title) {
  auto v = [&](const char* field) { return title + " " + field; };
  return ::AddFltSimEntry(path.c_str(), title.c_str(), v("sim").c_str(), v("model").c_str(), "", "",
                          v("texture").c_str(), "", "", "", "N123", "Airline", "123", "", "Maker",
                          "Type", v("variation").c_str(), "", "tests", "RAMP",
                          v("description").c_str(), "", "", "", "1");
}

int RunInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    int result = 255;
    try {
      result = body();
    } catch (...) {
    }
    ::_exit(result);  // no exit handlers: they belong to the parent
  }
  if (child < 0) return -2;
  int status = 0;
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
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".fltsim-") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::vector<std::string> TitlesIn(const std::string& path) {
  // Read line by line rather than through the engine, whose lookups find
  // only the first of two sections of one name: a lost duplicate must show.
  std::string bytes = ReadBytes(path);
  std::vector<std::string> titles;
  bool in_variation = false;
  bool titled = false;
  auto trim = [](std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  };
  auto lower = [](std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
  };
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line = trim(std::string_view(bytes).substr(start, end - start));
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (line.starts_with("[") && line.find(']') != std::string_view::npos) {
      in_variation = lower(trim(line.substr(1))).starts_with("fltsim.");
      titled = false;
      continue;
    }
    size_t equals = line.find('=');
    if (!in_variation || titled || equals == std::string_view::npos) continue;
    if (lower(trim(line.substr(0, equals))) != "title") continue;
    std::string_view value = trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    titles.emplace_back(value);
    titled = true;
  }
  return titles;
}

}  // namespace fltsim::testing
