/*
 * Locates the package around a path, lists its files in the form layout.json uses, and passes the
 * differences to the core, which updates the layout. RebuildLayout does this for the whole
 * package; PackageWriteWatch does it for one folder by scanning before and after a change. A watch
 * must therefore be constructed before the change, and Finish called after it succeeded. Scans,
 * layout entries and lists of touched files all meet on LayoutKey, so keys have to be made from
 * paths relative to the root.
 */
#include "package_layout.h"

#include <system_error>

#include "core_api/file_services.h"
#include "core_api/packages.h"
#include "core_api/reading_rules.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) { return Utf8Of(path); }

bool IsFile(const fs::path& path) {
  // The error_code form returns false for a path that is absent or cannot be queried, where the
  // other overload could throw.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsPackageRoot(const fs::path& folder) {
  return IsFile(folder / package::kLayoutName) && IsFile(folder / package::kManifestName);
}

// Normal and without a trailing separator.
fs::path Absolute(const fs::path& path, std::error_code* error) {
  fs::path absolute = fs::absolute(path, *error).lexically_normal();
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

}  // namespace

std::optional<fs::path> FindPackageRoot(const fs::path& path) {
  std::error_code error;
  fs::path folder = fs::is_directory(path, error) ? path : path.parent_path();
  // As the user spelled it while that reaches, then from the working folder.
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    if (IsPackageRoot(at)) return at;
    // A file system root is its own parent, so without this test the loop would not end.
    if (at == at.parent_path()) return std::nullopt;
  }
  if (folder.is_absolute()) return std::nullopt;
  // A relative path runs out before the folders above the working folder are tried. For
  // "livery/aircraft.cfg" the first loop tries "livery" alone; from /work this one tries
  // /work/livery, /work and "/".
  fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  if (error) return std::nullopt;
  absolute = absolute.lexically_normal();
  for (fs::path at = absolute; !at.empty(); at = at.parent_path()) {
    if (IsPackageRoot(at)) return at;
    if (at == at.parent_path()) break;
  }
  return std::nullopt;
}

Status ScanPackageFiles(const fs::path& root, const fs::path& folder,
                        std::map<std::string, LayoutEntry>* files) {
  files->clear();
  std::error_code error;
  // Both absolute, so that a path inside is relative to the root however
  // each was spelled.
  const fs::path top = Absolute(root, &error);
  const fs::path start = folder.empty() ? top : Absolute(folder, &error);
  if (error)
    return Status::IoError(PathText(folder.empty() ? root : folder) + ": " + error.message());
  fs::recursive_directory_iterator it(start, error), end;
  if (error) return Status::IoError(PathText(start) + ": cannot be listed: " + error.message());
  for (; it != end; it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    std::string name = Utf8(path.filename());
    std::string relative = Utf8(path.lexically_relative(top));
    // Measured from the package root even when the scan starts in a subfolder, so a top exclusion
    // applies to direct children of the root and the same name deeper down is listed.
    bool at_top = relative.find('/') == std::string::npos;
    std::error_code type_error;
    bool is_folder = it->is_directory(type_error);
    if (IsSideFileName(name) || (at_top && package::IsTopExclusion(name))) {
      // Skipping the entry alone would still descend into the folder and list its contents.
      if (is_folder) it.disable_recursion_pending();
      continue;
    }
    if (is_folder || !it->is_regular_file(type_error)) continue;
    LayoutEntry entry{relative, 0, 0};
    if (Status facts = FileSizeAndDate(path, &entry.size, &entry.date); !facts.ok()) return facts;
    // The key is the folded path, the entry keeps the spelling on disk. If two paths fold to one
    // key, the first met stays.
    files->emplace(LayoutKey(relative), std::move(entry));
  }
  // A failed increment must be caught here as well, or a listing cut short would pass as complete
  // and its absent files as deleted.
  if (error) return Status::IoError(PathText(start) + ": cannot be listed: " + error.message());
  return Status::Ok();
}

Status ReadLayoutEntries(const fs::path& root, std::vector<LayoutEntry>* entries) {
  std::string text;
  if (Status read = ReadPath(root / package::kLayoutName, &text); !read.ok()) return read;
  return package::ParseLayoutEntries(text, PathText(root / package::kLayoutName), entries);
}

Status UpdateLayout(const fs::path& root, const std::map<std::string, LayoutEntry>& on_disk,
                    const std::vector<std::string>& touched, bool dry_run, LayoutChanges* changes,
                    bool keep_near_dates) {
  changes->lines.clear();
  package::PackageFiles files;
  if (Status named = CorePath(root / package::kLayoutName, &files.layout); !named.ok()) {
    return named;
  }
  if (Status named = CorePath(root / package::kManifestName, &files.manifest); !named.ok()) {
    return named;
  }
  return package::UpdateLayout(files, on_disk, touched, dry_run, changes, keep_near_dates);
}

Status RebuildLayout(const fs::path& root, bool dry_run, LayoutChanges* changes) {
  std::map<std::string, LayoutEntry> on_disk;
  if (Status scanned = ScanPackageFiles(root, {}, &on_disk); !scanned.ok()) return scanned;
  std::vector<LayoutEntry> listed;
  if (Status read = ReadLayoutEntries(root, &listed); !read.ok()) return read;
  // Takes keys from both sides: those on disk cover new and changed files, those listed cover
  // entries whose file is gone. With a and b on disk and b and c listed, it holds a, b, b, c.
  std::vector<std::string> touched;
  for (const auto& [key, entry] : on_disk) touched.push_back(key);
  for (const LayoutEntry& entry : listed) touched.push_back(LayoutKey(entry.path));
  return UpdateLayout(root, on_disk, touched, dry_run, changes, true);
}

PackageWriteWatch::PackageWriteWatch(const std::string& file)
    : root_(FindPackageRoot(TextPath(file))) {
  // The change starts with no failure of the core's noted for it.
  (void)profile::TakePackageFailure();
  if (!root_) return;
  folder_ = TextPath(file).parent_path();
  if (folder_.empty()) folder_ = ".";
  std::error_code error;
  fs::path top = Absolute(*root_, &error);
  fs::path absolute = Absolute(TextPath(file), &error);
  // Built from absolute paths as ScanPackageFiles does, so that Finish can recognize the edited
  // file among the scanned keys.
  file_key_ = LayoutKey(Utf8(absolute.lexically_relative(top)));
  // A constructor has no status to return, so a failed scan is kept for Finish to report.
  scanned_ = ScanPackageFiles(*root_, folder_, &before_);
}

Status PackageWriteWatch::Finish(LayoutChanges* changes) {
  changes->lines.clear();
  if (!root_) return Status::Ok();
  // Without a complete first scan, files that were there all along would look new.
  if (!scanned_.ok()) return scanned_;
  std::map<std::string, LayoutEntry> after;
  if (Status scanned = ScanPackageFiles(*root_, folder_, &after); !scanned.ok()) return scanned;
  std::vector<std::string> touched;
  for (const auto& [key, entry] : after) {
    if (key == file_key_) continue;
    auto found = before_.find(key);
    // The path is compared too because the key is folded: a rename that changes only case keeps
    // key, size and date.
    if (found == before_.end() || found->second.size != entry.size ||
        found->second.date != entry.date || found->second.path != entry.path) {
      touched.push_back(key);
    }
  }
  for (const auto& [key, entry] : before_) {
    if (key != file_key_ && after.count(key) == 0) touched.push_back(key);
  }
  if (touched.empty()) return Status::Ok();
  // `after` covers only folder_ and below, which is enough because the touched keys come from
  // scans of that same folder.
  return UpdateLayout(*root_, after, touched, false, changes);
}

}  // namespace fltsim::cli
