#include "config_tree.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "ini/line_rules.h"
#include "path_text.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

bool IsConfigFileName(const std::string& name) {
  std::string folded = ini::FoldName(name);
  return folded == "aircraft.cfg" || folded == "sim.cfg";
}

class TreeSearch {
 public:
  explicit TreeSearch(std::vector<FoundFile>* found) : found_(found) {}

  void Search(const fs::path& folder) {
    // The folder's own identity, links resolved: a folder seen before,
    // by whatever way, is not searched again, which also ends any loop.
    std::error_code error;
    fs::path identity = fs::canonical(folder, error);
    if (error) return Unreadable(folder, error);
    if (!visited_.insert(identity).second) return;

    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      entries.push_back(*it);
    }
    if (error) return Unreadable(folder, error);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                return a.path().filename().native() < b.path().filename().native();
              });
    for (const fs::directory_entry& entry : entries) {
      std::error_code type_error;
      if (entry.is_directory(type_error)) {
        Search(entry.path());
      } else if (IsConfigFileName(PathText(entry.path().filename()))) {
        std::string text;
        Status named = CorePath(entry.path(), &text);
        found_->push_back({text, named});
      }
    }
  }

 private:
  void Unreadable(const fs::path& folder, const std::error_code& error) {
    std::string text = PathText(folder);
    found_->push_back({text, Status::IoError(text + ": cannot be searched: " + error.message())});
  }

  std::vector<FoundFile>* found_;
  std::set<fs::path> visited_;
};

}  // namespace

std::vector<FoundFile> FindConfigFiles(const std::vector<std::string>& paths) {
  std::vector<FoundFile> found;
  TreeSearch search(&found);
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(TextPath(path), error)) {
      size_t found_before = found.size();
      search.Search(TextPath(path));
      // Most likely the wrong folder: say so rather than report nothing.
      if (found.size() == found_before) {
        found.push_back({path, Status::NotFound(path + ": no aircraft.cfg or sim.cfg in this "
                                                       "folder or below")});
      }
    } else {
      found.push_back({path, Status::Ok()});
    }
  }
  return found;
}

}  // namespace fltsim::cli
