// A livery package of the newer simulator: a folder holding manifest.json
// and layout.json, the latter listing every file of the package with its
// size and date, the only way the simulator finds the files. A write in a
// package must leave layout.json (and manifest.json's total_package_size)
// true, or the simulator does not see the change.
//
// layout.json is {"content": [{"path", "size", "date"}, ...]}: one entry for
// every file but layout.json, manifest.json and what is under _CVT_/ (and
// fltsim's own side files: temporary files, import journals and staging
// folders, backups), the path relative to the package with '/', as spelled
// on disk, in UTF-8; size in bytes; date a Windows FILETIME. Names match
// ignoring ASCII case, as on the simulator's file system.
#ifndef FLTSIM_PACKAGE_LAYOUT_ENTRY_H
#define FLTSIM_PACKAGE_LAYOUT_ENTRY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::package {

inline constexpr char kLayoutName[] = "layout.json";
inline constexpr char kManifestName[] = "manifest.json";
// The folder at the package's top that its content leaves out.
inline constexpr char kConvertedFolderName[] = "_CVT_";

// A file as layout.json lists it.
struct LayoutEntry {
  std::string path;  // relative to the package, '/' between names, UTF-8
  uint64_t size = 0;
  uint64_t date = 0;  // Windows FILETIME: 100 ns ticks since 1601-01-01 UTC
};

// The key of a package path, by which entries match: ASCII case folded.
std::string LayoutKey(std::string_view path);

// True for a name that is never part of a package's content wherever it
// stands: fltsim's temporary files, import journals and staging folders
// (".NAME.fltsim-..."), and backups (NAME.bak, NAME.bak.N, NAME.bak.FOLDER).
bool IsSideFileName(std::string_view name);

// True for a name the package keeps out of its content at its top:
// layout.json, manifest.json, _CVT_.
bool IsTopExclusion(std::string_view name);

// What a layout update changed (or would change), one line each:
// "added PATH", "removed PATH", "updated PATH (size A -> B)",
// "total_package_size A -> B".
struct LayoutChanges {
  std::vector<std::string> lines;
  bool empty() const { return lines.empty(); }
};

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_LAYOUT_ENTRY_H
