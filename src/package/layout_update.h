// Making a package's layout.json, and manifest.json's total_package_size,
// true for some of its files, keeping everything else of both files.
#ifndef FLTSIM_PACKAGE_LAYOUT_UPDATE_H
#define FLTSIM_PACKAGE_LAYOUT_UPDATE_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "package/layout_entry.h"

namespace fltsim::package {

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

#endif  // FLTSIM_PACKAGE_LAYOUT_UPDATE_H
