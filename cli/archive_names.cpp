/*
 * Turns an entry's name into plain parts and records them in a tree of folded names, where a clash
 * shows on the way down. SafeParts comes first: Add looks for no ".." itself. Both give a refusal
 * as text, through *reason or the return value.
 */
#include "archive_names.h"

#include "archive_limits.h"
#include "core_api/reading_rules.h"

namespace fltsim::cli {

std::vector<std::string> SafeParts(std::string_view name, std::string* reason) {
  std::vector<std::string> parts;
  if (name.empty() || name.front() == '/' || name.front() == '\\') {
    *reason = "an absolute path";
    return {};
  }
  if (name.find(':') != std::string_view::npos) {
    *reason = "a drive letter or a colon";
    return {};
  }
  size_t begin = 0;
  // With <=, a trailing slash costs one more round: "a/" reaches begin 2, an empty part that is
  // dropped.
  while (begin <= name.size()) {
    size_t end = name.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(begin, end - begin);
    if (part == "..") {
      *reason = "a \"..\" part";
      return {};
    }
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (parts.size() > kMaxEntryParts) {
      *reason = "more than " + std::to_string(kMaxEntryParts) + " folders in its path";
      return {};
    }
    begin = end + 1;
  }
  if (parts.empty()) *reason = "no name";
  return parts;
}

// Below a name just added there is nothing to clash with, so a refused entry leaves the tree as it
// was.
std::string ArchiveNames::Add(const std::vector<std::string>& parts, bool folder) {
  Node* node = &root_;
  std::string above;  // the path to `node`, as every entry so far spells it
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool is_folder = folder || i + 1 < parts.size();
    auto [it, added] = node->children.try_emplace(ini::FoldName(part));
    Node& child = it->second;
    if (added) {
      child.spelling = part;
      child.folder = is_folder;
    } else if (child.spelling != part) {
      std::string slash = child.folder ? "/" : "";
      return "the names \"" + above + child.spelling + slash + "\" and \"" + above + part +
             (is_folder ? "/" : "") +
             "\" differ only in letter case, which the simulator's folders ignore";
    } else if (!child.folder || !is_folder) {
      // One of the two is a file here, so equal flags mean two files. A folder met again, as "a"
      // in "a/x" and "a/y", passes.
      return "the entry \"" + above + part + "\"" +
             (child.folder == is_folder ? " appears twice" : " is both a file and a folder");
    }
    above += part + "/";
    node = &child;
  }
  return "";
}

}  // namespace fltsim::cli
