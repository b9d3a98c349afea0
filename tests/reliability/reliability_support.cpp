#include "reliability/reliability_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fltsim.h"
#include "ini/document.h"
#include "support/temp_dir.h"

namespace fltsim::testing {

unsigned char AddTitle(const std::string& path, const std::string& title) {
  auto v = [&](const char* field) { return title + " " + field; };
  return ::AddFltSimEntry(path.c_str(), title.c_str(), v("sim").c_str(), v("model").c_str(),
                          "", "", v("texture").c_str(), "", "", "", "N123", "Airline", "123",
                          "", "Maker", "Type", v("variation").c_str(), "", "tests", "RAMP",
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

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".fltsim-") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::vector<std::string> TitlesIn(const std::string& path) {
  ini::Document document = ini::Document::Parse(ReadBytes(path));
  std::vector<std::string> titles;
  for (const std::string& section : document.SectionNames()) {
    if (section.rfind("fltsim.", 0) != 0) continue;
    if (auto title = document.GetValue(section, "title")) titles.push_back(*title);
  }
  return titles;
}

}  // namespace fltsim::testing
