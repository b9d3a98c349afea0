// A livery package of the newer simulator: a folder holding manifest.json
// and layout.json, which lists every file of the package with its size and
// date, the only way the simulator finds them; a write in a package must
// keep layout.json (and manifest.json's total_package_size) true.
//
// layout.json is {"content": [{"path", "size", "date"}, ...]}: an entry for
// every file but layout.json, manifest.json, what is under _CVT_/ and
// fltsim's side files, the path relative to the package with '/', as
// spelled on disk, in UTF-8. Names match ignoring ASCII case.
#ifndef FLTSIM_PACKAGE_LAYOUT_ENTRY_H
#define FLTSIM_PACKAGE_LAYOUT_ENTRY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fltsim::package {

inline constexpr char kLayoutName[] = "layout.json";
inline constexpr char kManifestName[] = "manifest.json";

struct LayoutEntry {
  std::string path;
  uint64_t size = 0;
  uint64_t date = 0;  // Windows FILETIME: 100 ns ticks since 1601-01-01 UTC
};

// The key by which entries match: ASCII case folded.
std::string LayoutKey(std::string_view path);

// True for a name never part of a package's content wherever it stands:
// fltsim's temporary files, import journals and staging folders
// (".NAME.fltsim-..."), and backups (NAME.bak, NAME.bak.N, NAME.bak.FOLDER).
bool IsSideFileName(std::string_view name);

// True for layout.json, manifest.json and _CVT_, left out at the top.
bool IsTopExclusion(std::string_view name);

// What a layout update changed (or would), one line each: "added PATH",
// "removed PATH", "updated PATH (size A -> B)", "total_package_size A -> B".
struct LayoutChanges {
  std::vector<std::string> lines;
  bool empty() const { return lines.empty(); }
};

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_LAYOUT_ENTRY_H
