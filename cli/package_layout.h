// A livery package of the newer simulator: a folder holding manifest.json
// and layout.json, the latter listing every file of the package with its
// size and date, the only way the simulator finds the files. Every write
// fltsim makes in a package must leave layout.json (and manifest.json's
// total_package_size) true, or the simulator does not see the change.
//
// layout.json is {"content": [{"path", "size", "date"}, ...]}: one entry for
// every file but layout.json, manifest.json and what is under _CVT_/ (and
// fltsim's own side files: temporary files, import journals and staging
// folders, backups), the path relative to the package with '/', as spelled
// on disk; size in bytes; date a Windows FILETIME. Names match ignoring
// ASCII case, as on the simulator's file system.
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
#include "file_date.h"
#include "path_text.h"

namespace fltsim::cli {

// A path as layout.json spells it: UTF-8 with '/' between names.
inline std::string Utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// The nearest folder at or above `path`'s folder (or `path` itself when it
// is a folder) that holds both manifest.json and layout.json; spelled from
// the path as given while it reaches that far. nullopt outside a package.
std::optional<std::filesystem::path> FindPackageRoot(const std::filesystem::path& path);

// A file as layout.json lists it.
struct LayoutEntry {
  std::string path;  // relative to the package, '/' between names, UTF-8
  uint64_t size = 0;
  uint64_t date = 0;  // Windows FILETIME: 100 ns ticks since 1601-01-01 UTC
};

// True for a name that is never part of a package's content wherever it
// stands: fltsim's temporary files, import journals and staging folders
// (".NAME.fltsim-..."), and backups (NAME.bak, NAME.bak.N, NAME.bak.FOLDER).
bool IsSideFileName(const std::string& name);

// The files of the package at `root` under `folder` (the whole package when
// empty), as layout.json would list them, keyed by folded path. A folder
// that cannot be listed fails, naming it.
Status ScanPackageFiles(const std::filesystem::path& root, const std::filesystem::path& folder,
                        std::map<std::string, LayoutEntry>* files);

// The key of a package path in the maps above: ASCII case folded.
std::string LayoutKey(const std::string& path);

// What a layout update changed (or would change), one line each:
// "added PATH", "removed PATH", "updated PATH (size A -> B)",
// "total_package_size A -> B".
struct LayoutChanges {
  std::vector<std::string> lines;
  bool empty() const { return lines.empty(); }
};

// Makes layout.json true for the package paths in `touched` (folded keys):
// each one in `on_disk` gets its entry (added at the end when unlisted;
// size and date updated, spelled as on disk), each one missing there loses
// its entry; every other entry keeps its values and place. Then
// total_package_size, where manifest.json has it. With `keep_near_dates`,
// a listed date within 2 s of the file's is kept when the size is the same:
// a package that went through a .zip or a FAT drive keeps times only to 2 s,
// and its files did not change. Both files are held
// (FileLock) while they are read and written, written whole through a
// temporary file or not at all, keeping their indent, line ends and
// everything else. A layout.json that cannot be parsed fails, and nothing
// is written. With `dry_run` nothing is written either.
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

// Keeps a package's layout true across one write of a file in it: notes the
// files of the file's folder (and below) before the write, and after it
// updates the entries of those that changed, came or went. Outside a
// package it does nothing.
class PackageWriteWatch {
 public:
  explicit PackageWriteWatch(const std::string& file);
  bool in_package() const { return root_.has_value(); }
  const std::filesystem::path& root() const { return *root_; }
  // After a successful write: the layout made true for what changed.
  Status Finish(LayoutChanges* changes);

 private:
  std::optional<std::filesystem::path> root_;
  std::filesystem::path folder_;
  std::map<std::string, LayoutEntry> before_;
  Status scanned_;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PACKAGE_LAYOUT_H
