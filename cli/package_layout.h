// The command line's side of a livery package (package/layout.h says
// what one is): finding the package of a path it was given, listing the
// package's files as layout.json would list them, and the layout made true
// across a change that adds or removes files. Reading and writing the
// layout itself is the core's (package/layout.h), which also keeps
// the entry of every file an edit writes true on its own.
#ifndef FLTSIM_CLI_PACKAGE_LAYOUT_H
#define FLTSIM_CLI_PACKAGE_LAYOUT_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_api/basics.h"
#include "core_api/packages.h"
#include "file_date.h"
#include "path_text.h"

namespace fltsim::cli {

using package::IsSideFileName;
using package::LayoutChanges;
using package::LayoutEntry;
using package::LayoutKey;

// A path as layout.json spells it: UTF-8 with '/' between names.
inline std::string Utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// The nearest folder at or above `path`'s folder (or `path` itself when it
// is a folder) that holds both manifest.json and layout.json; spelled from
// the path as given while it reaches that far. nullopt outside a package.
std::optional<std::filesystem::path> FindPackageRoot(const std::filesystem::path& path);

// The files of the package at `root` under `folder` (the whole package when
// empty), as layout.json would list them, keyed by folded path. A folder
// that cannot be listed fails, naming it.
Status ScanPackageFiles(const std::filesystem::path& root, const std::filesystem::path& folder,
                        std::map<std::string, LayoutEntry>* files);

// package::UpdateLayout for the package at `root`.
Status UpdateLayout(const std::filesystem::path& root,
                    const std::map<std::string, LayoutEntry>& on_disk,
                    const std::vector<std::string>& touched, bool dry_run, LayoutChanges* changes,
                    bool keep_near_dates = false);

// layout.json rebuilt from the files on disk: every file of the package
// listed, nothing else (UpdateLayout over every listed and present file,
// keeping near dates).
Status RebuildLayout(const std::filesystem::path& root, bool dry_run, LayoutChanges* changes);

// The entries layout.json lists, in its order; fails when it cannot be read
// or is not a package layout.
Status ReadLayoutEntries(const std::filesystem::path& root, std::vector<LayoutEntry>* entries);

// Keeps a package's layout true across one change of a file in it, for what
// the core does not do itself: notes the files of the file's folder (and
// below) before the change, and after it updates the entries of those that
// came, went or changed, the edited file's own aside (its edit made that
// one true). Outside a package it does nothing.
class PackageWriteWatch {
 public:
  explicit PackageWriteWatch(const std::string& file);
  bool in_package() const { return root_.has_value(); }
  const std::filesystem::path& root() const { return *root_; }
  // After a successful change: the layout made true for what changed.
  Status Finish(LayoutChanges* changes);

 private:
  std::optional<std::filesystem::path> root_;
  std::filesystem::path folder_;
  std::string file_key_;  // the edited file's
  std::map<std::string, LayoutEntry> before_;
  Status scanned_;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PACKAGE_LAYOUT_H
