#include "package/written_file.h"

#include <map>
#include <optional>
#include <string>

#include "package/layout.h"
#include "platform/file_facts.h"

namespace fltsim::package {
namespace {

bool IsFile(const std::string& path) {
  uint64_t size = 0;
  uint64_t date = 0;
  return platform::FileSizeAndDate(path.c_str(), &size, &date).ok();
}

struct PackagePlace {
  PackageFiles files;
  std::string relative;  // the file's path in the package, as layout.json spells it
};

std::optional<PackagePlace> PlaceInPackage(const char* path) {
  platform::PathAncestry ancestry;
  if (!platform::AncestryOf(path, &ancestry).ok()) return std::nullopt;
  const auto& folders = ancestry.folders;
  const auto& names = ancestry.names;
  for (size_t level = 0; level < folders.size(); ++level) {
    // Nothing under a side folder is content, whichever package holds it.
    if (IsSideFileName(names[level])) return std::nullopt;
    const std::string& folder = folders[level];
    if (folder.empty()) continue;  // a folder the code page cannot name
    PackageFiles files{folder + kLayoutName, folder + kManifestName};
    if (!IsFile(files.layout) || !IsFile(files.manifest)) continue;
    if (IsTopExclusion(names[level])) return std::nullopt;
    // The path down from the package, each name as the folder above holds it.
    std::string relative;
    for (size_t step = level + 1; step-- > 0;) {
      const std::string& above = folders[step];
      std::string name = above.empty() ? names[step] : platform::NameOnDisk(above, names[step]);
      relative += relative.empty() ? name : "/" + name;
    }
    return PackagePlace{std::move(files), std::move(relative)};
  }
  return std::nullopt;
}

}  // namespace

Status UpdatePackageOfWrittenFile(const char* path) {
  std::optional<PackagePlace> place = PlaceInPackage(path);
  if (!place) return Status::Ok();
  LayoutEntry entry{place->relative, 0, 0};
  if (Status facts = platform::FileSizeAndDate(path, &entry.size, &entry.date); !facts.ok()) {
    return facts;
  }
  std::string key = LayoutKey(entry.path);
  LayoutChanges changes;
  return UpdateLayout(place->files, {{key, entry}}, {key}, false, &changes);
}

}  // namespace fltsim::package
