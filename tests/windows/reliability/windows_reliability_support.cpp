#include "windows/reliability/windows_reliability_support.h"

#include <cctype>
#include <filesystem>
#include <string_view>

#include "entries/entry_cache.h"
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

void ForgetEntries() { TheEntryCache().clear(); }

std::vector<std::string> StrayFilesIn(const std::string& directory,
                                      const std::set<std::string>& expected) {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (!expected.contains(name)) stray.push_back(name);
  }
  return stray;
}

std::vector<std::string> TitlesIn(const std::string& path) {
  // Lines end in CR LF, LF or CR alone; a section's first title counts.
  std::vector<std::string> titles;
  std::string bytes = ReadBytes(path);
  bool in_variation = false;
  bool titled = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    if (line.starts_with("[")) {
      in_variation = line.starts_with("[fltsim.");
      titled = false;
    } else if (in_variation && !titled && line.starts_with("title=")) {
      titles.emplace_back(line.substr(6));
      titled = true;
    }
    start = end + 1;
  }
  return titles;
}

}  // namespace fltsim::testing
