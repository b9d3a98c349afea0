// What `fltsim check` looks for beyond one file's own faults: in livery
// packages (package_layout.h) a stale layout.json, texture.cfg fallbacks
// that lead nowhere, texture folders without a thumbnail; in the whole tree
// checked, one title in several files. And the notes that are not faults:
// a livery whose model, panel and sound come from its base aircraft
// ([VARIATION] base_container), a modular aircraft's livery.cfg.
#ifndef FLTSIM_CLI_PACKAGE_FINDINGS_H
#define FLTSIM_CLI_PACKAGE_FINDINGS_H

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check_findings.h"
#include "config_tree.h"

namespace fltsim::cli {

// The value of [VARIATION] base_container (unquoted), empty when there is
// none: then the model, panel and sound are the base aircraft's.
std::string BaseContainerOf(std::string_view text);

// True for a modular aircraft's livery.cfg, which fltsim does not edit.
bool IsModularLiveryFile(const std::string& path);

// A report that is not a file's: a package's layout.json.
struct LayoutReport {
  std::string path;  // PKG/layout.json
  std::string package;
  std::vector<Finding> findings;
};

// The checks over all the files of one run of check.
//  - shared-title: a title that variations of two or more files in
//    packages use; the simulator lists one of them.
//  - missing-thumbnail: a texture.X folder of a package without thumbnail.jpg.
//  - fallback-gap: texture.cfg's fallback.N not numbered from 1 without a gap.
//  - missing-fallback: a fallback to a folder that is not there, where its
//    parent folder is in one of the packages checked (the simulator sees
//    all packages' folders as one; a base aircraft not checked may hold it).
//  - layout-unlisted, layout-missing, layout-size, layout-unreadable: a
//    package's layout.json that does not list its files as they are (fix:
//    fltsim layout PKG).
class PackageChecks {
 public:
  explicit PackageChecks(const std::vector<FoundFile>& files);

  // The package `file` lies in, as shown; empty outside one.
  std::string PackageOf(const std::string& file);
  // The findings and notes for `file` (with its text) beyond CheckFile's.
  void Add(const std::string& file, std::string_view text, std::vector<Finding>* findings,
           std::vector<Finding>* notes);
  // One report for each package seen, in the order first seen.
  std::vector<LayoutReport> LayoutReports();

 private:
  std::optional<std::filesystem::path> RootOf(const std::string& file);
  // Where `relative` from `folder` (in the package at `root`) leads among
  // the packages of the tree: kUncheckable when it leaves the package, or
  // when not even its parent folder is in any package (another package,
  // not checked, may hold it).
  enum class Lookup { kFound, kMissing, kUncheckable };
  // The simulator sees the packages' folders as one: the path may lie in
  // any package of the tree.
  Lookup FindInPackages(const std::filesystem::path& root, const std::filesystem::path& folder,
                        const std::string& relative) const;
  // Each place, one a package, where that path is.
  std::vector<std::filesystem::path> FoundInPackages(const std::filesystem::path& root,
                                                     const std::filesystem::path& folder,
                                                     const std::string& relative) const;

  std::map<std::string, std::vector<std::string>> files_by_title_;
  std::map<std::string, std::optional<std::filesystem::path>> roots_;  // by folder
  std::vector<std::filesystem::path> package_order_;
  std::vector<std::string> checked_files_;  // absolute, folded
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_PACKAGE_FINDINGS_H
