// layout.json and its update. A livery package of the newer simulator is a
// folder holding manifest.json and layout.json, which lists every file of
// the package with its size and date, the only way the simulator finds
// them; a write in a package must keep layout.json (and manifest.json's
// total_package_size) true.
//
// layout.json is {"content": [{"path", "size", "date"}, ...]}: an entry for
// every file but layout.json, manifest.json, what is under _CVT_/ and
// fltsim's side files, the path relative to the package with '/', as
// spelled on disk, in UTF-8. Names match ignoring ASCII case.
#ifndef FLTSIM_PACKAGE_LAYOUT_H
#define FLTSIM_PACKAGE_LAYOUT_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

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

// The two files of a package, by the paths the core opens them by.
struct PackageFiles {
  std::string layout;
  std::string manifest;
};

// The entries of layout.json's text, in its order; `shown` names the file in
// a failure. RefusedFile when the text is not JSON or not a package layout.
Status ParseLayoutEntries(std::string_view text, const std::string& shown,
                          std::vector<LayoutEntry>* entries);

// Makes layout.json true for the keys in `touched` (LayoutKey): each one in
// `on_disk` gets its entry (size, date and spelling from there; an unlisted
// one added at the end, in path order), each one missing there loses its
// entry; every other entry, and every member's order, stays. Then
// total_package_size, where manifest.json has it: the listed sizes and the
// two files' own, as 20 digits, only those digits of the manifest changed.
// With `keep_near_dates`, a listed date within 2 s of the file's is kept
// when the size is the same (a .zip or a FAT drive keeps times to 2 s).
//
// Both files are held (platform::FileLock) while read and written, each
// written whole and atomically (platform::ReplaceFileContents), keeping its
// indent, line ends and byte order mark, and only when it changes. A
// layout.json or manifest.json that cannot be parsed fails (RefusedFile)
// before anything is written. With `dry_run` nothing is written; `changes`
// says what would be.
Status UpdateLayout(const PackageFiles& files, const std::map<std::string, LayoutEntry>& on_disk,
                    const std::vector<std::string>& touched, bool dry_run, LayoutChanges* changes,
                    bool keep_near_dates = false);

}  // namespace fltsim::package

#endif  // FLTSIM_PACKAGE_LAYOUT_H
