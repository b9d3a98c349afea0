/*
 * Judges files against the whole set being checked rather than alone. The PackageChecks
 * constructor records the readable files, the package roots above them and the files using each
 * title; Add then measures one file against that shared state, and LayoutReports compares each
 * recorded package's layout.json with its files on disk. The constructor has to see the full list
 * first, because lookups search the packages recorded so far and one added later would be missed.
 * File system errors mostly end a listing early instead of becoming findings, except in the layout
 * reports.
 */
#include "package_findings.h"

#include <set>
#include <system_error>

#include "core_api/file_services.h"
#include "core_api/reading_rules.h"
#include "ini_lines.h"
#include "package_layout.h"
#include "package_write.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

std::string Shown(const fs::path& path) { return PathText(path); }

// Gives one spelling to paths that are compared. A trailing separator leaves an empty file name
// after normalizing, so parent_path() strips it: "/pkg/a/" becomes "/pkg/a".
fs::path Absolute(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error).lexically_normal();
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

// A value as the simulator takes it: before any comment, blanks and quotes off.
std::string PlainValue(std::string_view value) {
  // Without a ';' the find gives npos and substr keeps the whole value. For example, ` "..\Base" ;
  // note` comes out as `..\Base`.
  value = value.substr(0, value.find(';'));
  return std::string(ini::Unquote(ini::TrimBlanks(value)));
}

// The keys of one section of an INI text, folded, with their values and lines.
struct KeyValue {
  std::string value;
  size_t line = 0;
};
std::map<std::string, KeyValue> SectionKeys(std::string_view text, std::string_view section) {
  std::map<std::string, KeyValue> keys;
  bool inside = false;
  // The two callbacks share `inside`: each header switches it on or off for the keys that follow.
  // A section that occurs twice is therefore merged, and emplace keeps the first value and line of
  // a repeated key.
  VisitHeadersAndKeys(
      text, [&](std::string_view name, size_t) { inside = ini::NamesEqual(name, section); },
      [&](std::string_view key, std::string_view value, size_t line) {
        if (inside) keys.emplace(ini::FoldName(key), KeyValue{PlainValue(value), line});
      });
  return keys;
}

// The entry of `folder` named `name` ignoring ASCII case, as spelled on disk.
std::optional<fs::path> ChildIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // An exact match is answered without listing the folder. Otherwise the first entry equal but for
  // case wins, and a folder that cannot be listed gives nullopt, the same as a missing name.
  if (fs::exists(folder / TextPath(name), error)) return folder / TextPath(name);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (ini::NamesEqual(Shown(it->path().filename()), name)) return it->path();
  }
  return std::nullopt;
}

// `relative` (Windows or POSIX separators) from `folder`, each name
// matched ignoring case; nullopt when a step is not there.
std::optional<fs::path> ResolveIgnoringCase(const fs::path& folder, std::string relative) {
  // On POSIX a backslash is an ordinary character in a name, so without this "..\Base" would be a
  // single path part.
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  fs::path at = folder;
  // Each name is matched on disk before the next is tried, so differing case is accepted at every
  // level, while ".." just drops the last name. From P/Livery, "..\base\TEXTURE.red" goes to P,
  // then P/Base, then P/Base/texture.red if those are the names on disk.
  for (const fs::path& part : TextPath(relative)) {
    std::string name = Shown(part);
    // A trailing separator yields an empty part and a leading one yields "/"; skipping both keeps
    // the walk below `folder`.
    if (name.empty() || name == "." || name == "/") continue;
    if (name == "..") {
      at = at.parent_path();
      continue;
    }
    std::optional<fs::path> child = ChildIgnoringCase(at, name);
    if (!child) return std::nullopt;
    at = *child;
  }
  return at;
}

// The lexical target of `relative` from `folder`, without looking at disk.
fs::path Lexical(const fs::path& folder, std::string relative) {
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return Absolute(folder / TextPath(relative));
}

std::vector<fs::path> TextureFolders(const fs::path& aircraft) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (fs::directory_iterator it(aircraft, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from `error`, which the loop tests: one entry whose type cannot be read is
    // skipped and does not end the listing.
    std::error_code type_error;
    if (!it->is_directory(type_error)) continue;
    if (ini::FoldName(Shown(it->path().filename())).starts_with("texture.")) {
      folders.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting keeps the findings in the same order from run to run.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Entries directly in liveries have depth 0, so liveries/a/b/livery.cfg, at depth 2, is still
// found. Anything deeper is skipped and its folders are not entered, which bounds the walk on
// large aircraft.
bool HasLiveryFiles(const fs::path& aircraft) {
  std::optional<fs::path> liveries = ChildIgnoringCase(aircraft, "liveries");
  if (!liveries) return false;
  std::error_code error;
  fs::recursive_directory_iterator it(*liveries, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (it.depth() > 2) {
      it.disable_recursion_pending();
      continue;
    }
    if (ini::NamesEqual(Shown(it->path().filename()), "livery.cfg")) return true;
  }
  return false;
}

}  // namespace

std::string BaseContainerOf(std::string_view text) {
  std::map<std::string, KeyValue> keys = SectionKeys(text, "variation");
  auto found = keys.find("base_container");
  // A missing key and an empty value both give "", so callers cannot tell them apart.
  return found == keys.end() ? "" : found->second.value;
}

bool IsModularLiveryFile(const std::string& path) {
  return ini::NamesEqual(Shown(TextPath(path).filename()), "livery.cfg");
}

PackageChecks::PackageChecks(const std::vector<FoundFile>& files) {
  for (const FoundFile& file : files) {
    if (!file.unreadable.ok()) continue;
    // Recorded for files outside packages too, since Add asks of any base aircraft.cfg whether it
    // was among the files checked. The form must stay the same as the one Add builds for its
    // comparison.
    checked_files_.push_back(ini::FoldName(Shown(Absolute(TextPath(file.path)))));
    // Titles are compared across the packages of the tree only: elsewhere
    // copies of an aircraft with its titles are common, and harmless.
    if (!RootOf(file.path)) continue;
    // RootOf has already recorded the package by now, so a file whose variations cannot be read
    // still adds its package to the lookups and layout reports.
    std::vector<Variation> variations;
    if (!ReadVariations(file.path.c_str(), &variations).ok()) continue;
    // The set lists a file once per title even when several of its variations share it; otherwise
    // one file alone would reach the count of two that Add takes for a title shared between files.
    std::set<std::string> titles;
    for (const Variation& variation : variations) titles.insert(variation.entry.title);
    for (const std::string& title : titles) {
      if (!ini::TrimBlanks(title).empty()) files_by_title_[title].push_back(file.path);
    }
  }
}

std::optional<fs::path> PackageChecks::RootOf(const std::string& file) {
  std::string folder = Shown(TextPath(file).parent_path());
  // Remembers the answer per folder, including "no package", so the walk up the tree is done once
  // for all files of a folder. The entry starts as nullopt and is filled in only when this call
  // inserted it.
  auto [known, inserted] = roots_.emplace(folder, std::nullopt);
  if (inserted) {
    known->second = FindPackageRoot(TextPath(file));
    if (known->second) {
      fs::path absolute = Absolute(*known->second);
      bool seen = false;
      // One package can be reached by differently spelled paths. Comparing absolute forms lists it
      // once, under the spelling met first, which is the one shown in reports.
      for (const fs::path& root : package_order_) seen = seen || Absolute(root) == absolute;
      if (!seen) package_order_.push_back(*known->second);
    }
  }
  return known->second;
}

std::string PackageChecks::PackageOf(const std::string& file) {
  std::optional<fs::path> root = RootOf(file);
  return root ? PathText(*root) : "";
}

// The path inside its package of `relative` from `folder`; empty when it
// leads out of the package at `root`.
fs::path InsidePackage(const fs::path& root, const fs::path& folder, const std::string& relative) {
  // Worked out on the text of the paths alone, so the target need not exist. With root /pkg and
  // folder /pkg/SimObjects/A, "..\B" gives "SimObjects/B", while "..\..\.." gives ".." and so an
  // empty result.
  fs::path inside = Lexical(folder, relative).lexically_relative(Absolute(root));
  if (inside.empty() || *inside.begin() == "..") return {};
  return inside;
}

std::vector<fs::path> PackageChecks::FoundInPackages(const fs::path& root, const fs::path& folder,
                                                     const std::string& relative) const {
  std::vector<fs::path> found;
  fs::path inside = InsidePackage(root, folder, relative);
  if (inside.empty()) return found;
  // The same inner path is tried under each package in turn: "SimObjects/B" worked out in one
  // package may be found as SimObjects/B in another.
  for (const fs::path& package : package_order_) {
    if (std::optional<fs::path> at = ResolveIgnoringCase(package, Shown(inside))) {
      found.push_back(*at);
    }
  }
  return found;
}

PackageChecks::Lookup PackageChecks::FindInPackages(const fs::path& root, const fs::path& folder,
                                                    const std::string& relative) const {
  fs::path inside = InsidePackage(root, folder, relative);
  if (inside.empty()) return Lookup::kUncheckable;
  if (!FoundInPackages(root, folder, relative).empty()) return Lookup::kFound;
  // A missing target counts as missing only if its parent was found. For
  // "SimObjects/Base/texture.white", a package holding SimObjects/Base proves the folder absent;
  // if no package has SimObjects/Base, the aircraft may simply not be among those checked.
  bool parent_known = false;
  for (const fs::path& package : package_order_) {
    parent_known = parent_known || ResolveIgnoringCase(package, Shown(inside.parent_path()));
  }
  return parent_known ? Lookup::kMissing : Lookup::kUncheckable;
}

// Appends to both lists without clearing them. The base aircraft, modular and shared title checks
// run for files in or out of a package; the texture checks at the end need a package root. `file`
// must be spelled as it was in the constructor's list, because titles are matched to files by that
// string.
void PackageChecks::Add(const std::string& file, std::string_view text,
                        std::vector<Finding>* findings, std::vector<Finding>* notes) {
  fs::path aircraft = TextPath(file).parent_path();
  // A bare file name has an empty parent path, which cannot be listed as a folder; "." stands for
  // the working folder.
  if (aircraft.empty()) aircraft = ".";

  std::map<std::string, KeyValue> variation = SectionKeys(text, "variation");
  auto base = variation.find("base_container");
  if (base != variation.end() && !base->second.value.empty()) {
    std::string name = base->second.value;
    // The base aircraft's folder with its aircraft.cfg, beside the livery
    // or in any package of the tree.
    std::vector<fs::path> folders;
    // The folder beside the livery goes in first and so takes precedence. It may turn up again
    // among the package matches, which does no harm as only the first folder with an aircraft.cfg
    // is used.
    if (std::optional<fs::path> beside = ResolveIgnoringCase(aircraft, name)) {
      folders.push_back(*beside);
    }
    if (std::optional<fs::path> root = RootOf(file)) {
      std::vector<fs::path> found = FoundInPackages(*root, aircraft, name);
      folders.insert(folders.end(), found.begin(), found.end());
    }
    std::optional<fs::path> config;
    for (const fs::path& folder : folders) {
      if (!config) config = ChildIgnoringCase(folder, "aircraft.cfg");
    }
    bool checked = false;
    if (config) {
      // Same absolute, folded form as in checked_files_, so the spelling of base_container does
      // not matter. Whether it matches only changes the note's wording; the note is given either
      // way.
      std::string folded = ini::FoldName(Shown(Absolute(*config)));
      for (const std::string& one : checked_files_) checked = checked || one == folded;
    }
    notes->push_back(
        {"base-container",
         "VARIATION",
         base->second.line,
         checked ? "model, panel and sound come from the base aircraft " + name + ", checked there"
                 : "model, panel and sound come from the base aircraft " + name +
                       ", which is not in the folders checked: not checkable here",
         {{"folder", name}}});
  }
  if (HasLiveryFiles(aircraft)) {
    notes->push_back({"modular-aircraft",
                      "",
                      0,
                      "the liveries of this aircraft are livery.cfg files (a modular "
                      "aircraft), which fltsim does not read or check",
                      {}});
  }

  std::vector<Variation> variations;
  if (ReadVariations(file.c_str(), &variations).ok()) {
    std::set<std::string> done;
    for (const Variation& one : variations) {
      auto users = files_by_title_.find(one.entry.title);
      // The file itself is among the users, so fewer than two means no other file has the title.
      if (users == files_by_title_.end() || users->second.size() < 2) continue;
      // Several variations of this file may share the title; only the first gets the finding. With
      // files A, B and C sharing one, A's finding names B and C, and B and C get their own.
      if (!done.insert(one.entry.title).second) continue;
      std::string others;
      for (const std::string& other : users->second) {
        if (other == file) continue;
        others += (others.empty() ? "" : ", ") + other;
      }
      findings->push_back({"shared-title",
                           one.section,
                           0,
                           "title \"" + one.entry.title + "\" is also a title in " + others +
                               ": the simulator lists only one of them",
                           {{"title", one.entry.title}, {"file", others}}});
    }
  }

  std::optional<fs::path> root = RootOf(file);
  if (!root) return;
  for (const fs::path& texture : TextureFolders(aircraft)) {
    std::string name = Shown(texture.filename());
    if (!ChildIgnoringCase(texture, "thumbnail.jpg")) {
      findings->push_back({"missing-thumbnail",
                           "",
                           0,
                           "the folder " + name +
                               " has no thumbnail.jpg: the simulator shows "
                               "the livery without a picture",
                           {{"folder", name}}});
    }
    std::optional<fs::path> config = ChildIgnoringCase(texture, "texture.cfg");
    std::string config_text;
    if (!config || !ReadPath(*config, &config_text).ok()) continue;
    std::string shown = name + "/" + Shown(config->filename());
    std::map<std::string, KeyValue> keys = SectionKeys(config_text, "fltsim");
    // Keyed by number because the folded keys sort as text, where "fallback.10" comes before
    // "fallback.2" and would look like a gap.
    std::map<int, KeyValue> fallbacks;
    for (const auto& [key, value] : keys) {
      if (!key.starts_with("fallback.")) continue;
      std::string digits = key.substr(9);
      // Six digits at most keep std::stoi within int, and the digit test keeps it from throwing.
      // Keys that fail are ignored, neither filling a gap nor making one. "fallback.01" and
      // "fallback.1" both count as 1, and the first in text order is kept.
      if (digits.empty() || digits.size() > 6 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        continue;
      }
      fallbacks.emplace(std::stoi(digits), value);
    }
    int expected = 1;
    // With 1, 2 and 4 present, `expected` is 3 when 4 comes up: the finding names 3 as missing and
    // 4 as unread, then the loop stops, so a file gets one gap finding at most.
    for (const auto& [number, value] : fallbacks) {
      if (number != expected) {
        findings->push_back({"fallback-gap",
                             "",
                             0,
                             shown + ": fallback." + std::to_string(expected) +
                                 " is missing: the simulator stops there and does not read "
                                 "fallback." +
                                 std::to_string(number) + " and after",
                             {{"folder", name}}});
        break;
      }
      ++expected;
    }
    // Goes over all the fallbacks again, including those after a gap. Values are resolved from the
    // texture folder, and a target that cannot be checked is passed over in silence.
    for (const auto& [number, value] : fallbacks) {
      if (value.value.empty()) continue;
      if (FindInPackages(*root, texture, value.value) != Lookup::kMissing) continue;
      findings->push_back({"missing-fallback",
                           "",
                           0,
                           shown + ": fallback." + std::to_string(number) + "=" + value.value +
                               " names a folder that is not there: its textures show pink",
                           {{"folder", name}}});
    }
  }
}

// A package without faults still gets a report, with no findings. If the layout or the folder
// cannot be read, that is the report's single finding, since comparing half the data would list
// false differences.
std::vector<LayoutReport> PackageChecks::LayoutReports() {
  std::vector<LayoutReport> reports;
  for (const fs::path& root : package_order_) {
    LayoutReport report{PathText(root / "layout.json"), PathText(root), {}};
    const std::string fix = LayoutFix(root);
    auto add = [&](const char* kind, const std::string& message) {
      report.findings.push_back(
          {kind, "", 0, message + "; " + fix + " rebuilds it", {{"fix", fix}}});
    };
    std::vector<LayoutEntry> listed;
    if (Status read = ReadLayoutEntries(root, &listed); !read.ok()) {
      add("layout-unreadable", read.message());
      reports.push_back(std::move(report));
      continue;
    }
    std::map<std::string, LayoutEntry> on_disk;
    if (Status scanned = ScanPackageFiles(root, {}, &on_disk); !scanned.ok()) {
      add("layout-unreadable", scanned.message());
      reports.push_back(std::move(report));
      continue;
    }
    std::set<std::string> listed_keys;
    // Both sides are matched by LayoutKey, and the entry's own spelling is kept for the messages.
    // Only sizes are compared; a differing date gives no finding.
    for (const LayoutEntry& entry : listed) {
      std::string key = LayoutKey(entry.path);
      listed_keys.insert(key);
      auto found = on_disk.find(key);
      if (found == on_disk.end()) {
        add("layout-missing", "lists " + entry.path + ", which is not in the package");
      } else if (found->second.size != entry.size) {
        add("layout-size", "lists " + entry.path + " with " + std::to_string(entry.size) +
                               " bytes; it has " + std::to_string(found->second.size));
      }
    }
    // The other direction. Files that ScanPackageFiles leaves out are not in `on_disk` and so are
    // not reported as unlisted.
    for (const auto& [key, entry] : on_disk) {
      if (listed_keys.count(key) == 0) {
        add("layout-unlisted", entry.path + " is not listed: the simulator does not see it");
      }
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace fltsim::cli
