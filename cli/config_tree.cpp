#include "config_tree.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "core_api/reading_rules.h"
#include "folder_handle.h"
#include "path_text.h"

namespace fltsim::cli {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool IsConfigFileName(const std::string& name) {
  std::string folded = ini::FoldName(name);
  return folded == "aircraft.cfg" || folded == "sim.cfg";
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == kSeparator);
}

// A depth-first search that keeps one level per folder on the way down, not
// one call: a tree deeper than the stack would hold ends no search. The path
// shown is one string, lengthened by a name on the way down and cut back on
// the way up, never rebuilt.
class TreeSearch {
 public:
  explicit TreeSearch(std::vector<FoundFile>* found) : found_(found) {}

  void Search(const std::string& root) {
    path_ = root;
    if (!Enter(nullptr, root)) return;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        path_.resize(levels_.empty() ? 0 : levels_.back().path_length);
        continue;
      }
      FolderEntry& entry = level.entries[level.next++];
      if (!entry.folder) {
        if (IsConfigFileName(entry.name)) found_->push_back({Joined(entry.name), Status::Ok()});
        continue;
      }
      // An import's staging folder holds what it unpacked (an archive's own
      // aircraft.cfg among it): not the user's aircraft.
      if (entry.name.ends_with(".fltsim-staging")) continue;
      if (!level.handle.is_open() && !Reopen()) continue;
      // Taken before Enter adds a level, which may move `level`.
      std::string name = std::move(entry.name);
      size_t depth = levels_.size() - 1;
      path_ = Joined(name);
      if (!Enter(&level.handle, name)) {
        path_.resize(levels_.back().path_length);
      } else if (depth % kHandleKeptEvery != 0) {
        levels_[depth].handle.Close();
      }
    }
  }

 private:
  struct Level {
    std::string name;    // in the folder above
    size_t path_length;  // of the path shown, this folder's name included
    FolderIdentity identity;
    FolderHandle handle;               // open when kept, or while it is the one listed
    std::vector<FolderEntry> entries;  // in byte order of their names
    size_t next = 0;
  };

  std::string Joined(const std::string& name) const {
    std::string joined = path_;
    if (!EndsWithSeparator(joined)) joined += kSeparator;
    return joined += name;
  }

  // Opens and lists the folder path_ names (`name` in `parent`, or the root),
  // unless it was seen before by whatever way, which also ends any loop of
  // links. False when there is nothing to search in it.
  bool Enter(const FolderHandle* parent, const std::string& name) {
    FolderHandle handle;
    FolderIdentity identity;
    if (std::error_code error = handle.Open(parent, name, path_, &identity)) {
      Unreadable(error.message());
      return false;
    }
    if (!visited_.insert(identity).second) return false;
    std::vector<FolderEntry> entries;
    if (std::error_code error = handle.List(&entries)) {
      Unreadable(error.message());
      return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // Grows levels_: a reference into it held by the caller goes stale.
    levels_.push_back({name, path_.size(), identity, std::move(handle), std::move(entries), 0});
    return true;
  }

  // Opens the deepest level again from the nearest level still open, name by
  // name: at most kHandleKeptEvery steps. A folder that is not the one
  // listed before (moved or replaced meanwhile) is left unsearched.
  bool Reopen() {
    size_t deepest = levels_.size() - 1;
    size_t kept = deepest;
    while (!levels_[kept].handle.is_open()) --kept;  // level 0 is always kept
    FolderHandle step;
    const FolderHandle* from = &levels_[kept].handle;
    FolderIdentity identity;
    for (size_t depth = kept + 1; depth <= deepest; ++depth) {
      FolderHandle next;
      std::string_view path(path_.data(), levels_[depth].path_length);
      if (std::error_code error = next.Open(from, levels_[depth].name, path, &identity)) {
        return Abandon(error.message());
      }
      step = std::move(next);
      from = &step;
    }
    if (identity != levels_[deepest].identity) return Abandon("it changed while it was searched");
    levels_[deepest].handle = std::move(step);
    return true;
  }

  bool Abandon(const std::string& reason) {
    Unreadable(reason);
    levels_.back().next = levels_.back().entries.size();
    return false;
  }

  void Unreadable(const std::string& reason) {
    found_->push_back({path_, Status::IoError(path_ + ": cannot be searched: " + reason)});
  }

  std::vector<FoundFile>* found_;
  std::set<FolderIdentity> visited_;  // across the paths of one call
  std::vector<Level> levels_;
  std::string path_;  // the folder being listed, as the user would spell it
};

}  // namespace

std::vector<FoundFile> FindConfigFiles(const std::vector<std::string>& paths) {
  std::vector<FoundFile> found;
  TreeSearch search(&found);
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(TextPath(path), error)) {
      size_t found_before = found.size();
      search.Search(path);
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
