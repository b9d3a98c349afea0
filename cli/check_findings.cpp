#include "check_findings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "core_api/file_services.h"
#include "core_api/reading_rules.h"
#include "core_api/variations.h"
#include "ini_lines.h"
#include "misnamed_sections.h"
#include "package_findings.h"
#include "path_text.h"
#include "sim_value.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

// One header of the file and the keys under it, with their line numbers.
struct SectionScan {
  std::string name;
  size_t line = 0;
  std::map<std::string, size_t> first_key_line;  // folded key -> line
};

// Reads the file line by line with the reading rules of the library, noting
// repeated keys as it goes.
std::vector<SectionScan> ScanSections(std::string_view text, std::vector<Finding>* findings) {
  std::vector<SectionScan> sections;
  VisitHeadersAndKeys(
      text,
      [&](std::string_view name, size_t line) {
        sections.push_back({std::string(name), line, {}});
      },
      [&](std::string_view key, std::string_view, size_t line) {
        if (sections.empty()) return;
        auto [first, inserted] = sections.back().first_key_line.emplace(ini::FoldName(key), line);
        if (!inserted) {
          findings->push_back({"duplicate-key", sections.back().name, line,
                               "key \"" + std::string(key) + "\" repeats line " +
                                   std::to_string(first->second) + "; readers use that one",
                               {{"key", std::string(key)}}});
        }
      });
  return sections;
}

// `path` as a shell word, for a command a finding suggests.
std::string ShellWord(const std::string& path) {
  if (!path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789._/-+:,@") == std::string::npos) {
    return path;
  }
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void CheckSectionNames(const char* path, const std::vector<SectionScan>& sections,
                       std::vector<Finding>* findings) {
  constexpr std::string_view kPrefix = "fltsim.";
  std::map<std::string, size_t> first_line;  // folded name -> line
  for (const SectionScan& section : sections) {
    std::string folded = ini::FoldName(section.name);
    auto [first, inserted] = first_line.emplace(folded, section.line);
    if (folded.rfind(kPrefix, 0) != 0) continue;
    if (IsMisnamedVariation(section.name)) {
      std::string message =
          "not read as a variation: the number after \"fltsim.\" must be decimal digits "
          "without a sign or a leading zero";
      std::vector<std::pair<std::string, std::string>> details;
      // Only the first section of a name is adopted, as only it is read.
      if (inserted && section.first_key_line.count("title") != 0) {
        const std::string fix = "fltsim renumber " + ShellWord(path);
        message += "; " + fix + " numbers it with the others";
        details.push_back({"fix", fix});
      }
      findings->push_back({"unread-section", section.name, section.line, message, details});
    } else if (!inserted) {
      findings->push_back({"unread-section", section.name, section.line,
                           "repeats the section on line " + std::to_string(first->second) +
                               "; only that one is read", {}});
    }
  }
}

// The first header named `name`, the one reads use; null when there is none.
const SectionScan* FindScan(const std::vector<SectionScan>& sections, std::string_view name) {
  for (const SectionScan& section : sections) {
    if (ini::NamesEqual(section.name, name)) return &section;
  }
  return nullptr;
}

size_t HeaderLine(const std::vector<SectionScan>& sections, std::string_view name) {
  const SectionScan* scan = FindScan(sections, name);
  return scan == nullptr ? 0 : scan->line;
}

// The line of `key` (folded) under that header, else of the header itself.
size_t KeyLine(const std::vector<SectionScan>& sections, std::string_view name,
               const std::string& key) {
  const SectionScan* scan = FindScan(sections, name);
  if (scan == nullptr) return 0;
  auto found = scan->first_key_line.find(key);
  return found == scan->first_key_line.end() ? scan->line : found->second;
}

void CheckTitles(const std::vector<Variation>& variations, const std::vector<SectionScan>& sections,
                 std::vector<Finding>* findings) {
  std::map<std::string, const Variation*> first_with_title;
  for (const Variation& variation : variations) {
    const std::string& title = variation.entry.title;
    auto [first, inserted] = first_with_title.emplace(title, &variation);
    if (inserted) continue;
    findings->push_back({"duplicate-title", variation.section,
                         KeyLine(sections, variation.section, "title"),
                         "title \"" + title + "\" is also the title of " + first->second->section +
                             "; add and delete refuse the file until each has its own title",
                         {{"title", title}}});
  }
}

void CheckNumbering(const char* path, const std::vector<Variation>& variations,
                    const std::vector<SectionScan>& sections, std::vector<Finding>* findings) {
  const std::string fix = "fltsim renumber " + ShellWord(path);
  std::set<int> present;
  for (const Variation& variation : variations) present.insert(variation.number);
  if (present.empty()) return;
  int expected = 0;
  for (int number : present) {
    if (number > expected) {
      std::string first = VariationSectionName(expected);
      std::string what = number - expected == 1
                             ? first + " is missing or empty"
                             : first + " to " + VariationSectionName(number - 1) +
                                   " are missing or empty";
      findings->push_back({"numbering-gap", first, HeaderLine(sections, first),
                           what + ": the simulator stops there and does not see " +
                               VariationSectionName(number) + " and after; " + fix +
                               " numbers them from fltsim.0",
                           {{"fix", fix}}});
    }
    expected = number + 1;
  }
}

// The folders beside the file, by name folded to lower case, as the
// simulator on Windows finds them; listed once per file.
class FolderIndex {
 public:
  explicit FolderIndex(const std::filesystem::path& directory) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
      std::error_code type_error;
      if (it->is_directory(type_error)) {
        std::string name = PathText(it->path().filename());
        folded_.emplace(ini::FoldName(name), name);
      }
    }
  }
  bool Has(const std::string& name) const { return folded_.count(ini::FoldName(name)) != 0; }
  // Folded name -> name as written.
  const std::map<std::string, std::string>& all() const { return folded_; }

 private:
  std::map<std::string, std::string> folded_;
};

// The folder name a value stands for: `kind` for an empty value, else
// `kind.VALUE`. Files in the newer style write `texture = "Blue" ; a
// comment`; the profile rules keep the comment and the quotes in the value,
// but the simulator takes the name without them, and so does the folder the
// user has to create.
std::string FolderName(std::string_view kind, std::string_view raw) {
  std::string value = SimValue(raw);
  if (value.empty()) return std::string(kind);
  return std::string(kind) + "." + std::string(value);
}

// The path a folder name that holds separators stands for, from the
// aircraft's folder, as the simulator on Windows resolves it:
// "sound.\..\..\Other\sound" is sound./../../Other/sound, where Windows
// drops the trailing dots and blanks of each component ("sound." is
// "sound") and ".." climbs, so the whole is ../Other/sound. Generic form.
std::string ResolvedPath(const std::string& folder) {
  std::vector<std::string> parts;
  size_t climbs = 0;
  size_t begin = 0;
  while (begin <= folder.size()) {
    size_t end = folder.find_first_of("/\\", begin);
    if (end == std::string::npos) end = folder.size();
    std::string part = folder.substr(begin, end - begin);
    begin = end + 1;
    if (part == "..") {
      if (parts.empty()) {
        ++climbs;
      } else {
        parts.pop_back();
      }
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    if (!part.empty()) parts.push_back(part);
  }
  std::string path;
  for (size_t i = 0; i < climbs; ++i) path += "../";
  for (const std::string& part : parts) path += part + "/";
  if (!path.empty()) path.pop_back();
  return path;
}

// Whether the folder at `relative` (ResolvedPath) from `directory` exists,
// each component matched ignoring ASCII case as on the simulator's file
// system.
bool FindsFolder(std::filesystem::path directory, const std::string& relative) {
  namespace fs = std::filesystem;
  size_t begin = 0;
  while (begin < relative.size()) {
    size_t end = relative.find('/', begin);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(begin, end - begin);
    begin = end + 1;
    if (part == "..") {
      std::error_code error;
      directory = fs::canonical(directory, error).parent_path();
      if (error) return false;
      continue;
    }
    bool found = false;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), last; !error && it != last;
         it.increment(error)) {
      std::error_code type_error;
      if (it->is_directory(type_error) && ini::NamesEqual(PathText(it->path().filename()), part)) {
        directory = it->path();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// A variation must have a title. A sim= is needed only by files whose
// variations name one: files in the newer style leave it out, and the
// library writes it empty when it rewrites them, so an empty sim is a fault
// only in a file where another variation has one.
void CheckEmptyFields(const std::vector<Variation>& variations,
                      const std::vector<SectionScan>& sections, std::vector<Finding>* findings) {
  bool names_sims = std::any_of(variations.begin(), variations.end(), [](const Variation& v) {
    return !ini::TrimBlanks(v.entry.sim).empty();
  });
  for (const Variation& variation : variations) {
    if (ini::TrimBlanks(variation.entry.title).empty()) {
      findings->push_back({"empty-title", variation.section,
                           KeyLine(sections, variation.section, "title"),
                           "title is empty: the simulator cannot list the variation",
                           {{"key", "title"}}});
    }
    if (names_sims && ini::TrimBlanks(variation.entry.sim).empty()) {
      findings->push_back({"empty-sim", variation.section,
                           KeyLine(sections, variation.section, "sim"),
                           "sim is empty, where the other variations name one: the simulator "
                           "cannot load the aircraft",
                           {{"key", "sim"}}});
    }
  }
}

// A folder a variation names that is not beside the file. `skip_empty`: an
// empty value names no folder of its own (texture: the aircraft's own
// textures; panel, sound: the aircraft may have none).
void CheckFolder(const Variation& variation, const std::vector<SectionScan>& sections,
                 const std::filesystem::path& directory, const FolderIndex& folders,
                 const char* key, const std::string& value, bool skip_empty,
                 std::vector<Finding>* findings) {
  std::string folder = FolderName(key, value);
  if (skip_empty && folder == key) return;
  if (folder.find_first_of("/\\") != std::string::npos) {
    // A path, such as another aircraft's sound folder.
    std::string path = ResolvedPath(folder);
    if (FindsFolder(directory, path)) return;
    findings->push_back({std::string("missing-") + key, variation.section,
                         KeyLine(sections, variation.section, key),
                         std::string(key) + "=" + std::string(ini::TrimBlanks(value)) +
                             " names the folder " + path +
                             " from the aircraft's folder, which is not there",
                         {{"folder", path}}});
    return;
  }
  // A name the value spells exactly, comment and all, is found too.
  if (folders.Has(folder) || folders.Has(std::string(key) + "." + std::string(ini::TrimBlanks(value)))) {
    return;
  }
  findings->push_back({std::string("missing-") + key, variation.section,
                       KeyLine(sections, variation.section, key),
                       std::string(key) + "=" + std::string(ini::TrimBlanks(value)) +
                           " names the folder " + folder + ", which is not beside the file",
                       {{"folder", folder}}});
}

// `from_base`: the file's [VARIATION] names a base_container, whose model,
// panel and sound the variations use; only textures are beside the file.
void CheckFolders(const char* path, const std::vector<Variation>& variations,
                  const std::vector<SectionScan>& sections, bool from_base,
                  std::vector<Finding>* findings) {
  std::filesystem::path directory = TextPath(path).parent_path();
  if (directory.empty()) directory = ".";
  FolderIndex folders(directory);
  std::set<std::string> used_textures;  // folded
  for (const Variation& variation : variations) {
    const FltSimEntry& entry = variation.entry;
    used_textures.insert(ini::FoldName(FolderName("texture", entry.texture)));
    CheckFolder(variation, sections, directory, folders, "texture", entry.texture, true, findings);
    if (from_base) continue;
    CheckFolder(variation, sections, directory, folders, "model", entry.model, false, findings);
    CheckFolder(variation, sections, directory, folders, "panel", entry.panel, true, findings);
    CheckFolder(variation, sections, directory, folders, "sound", entry.sound, true, findings);
  }
  constexpr std::string_view kTexturePrefix = "texture.";
  for (const auto& [folded, name] : folders.all()) {
    if (folded.compare(0, kTexturePrefix.size(), kTexturePrefix) != 0) continue;
    if (used_textures.count(folded) != 0) continue;
    findings->push_back({"unused-texture", "", 0,
                         "the folder " + name + " is named by no variation's texture=",
                         {{"folder", name}}});
  }
}

}  // namespace

Status CheckFile(const char* path, std::vector<Finding>* findings) {
  findings->clear();
  std::string text;
  if (Status read = platform::ReadWholeFile(path, &text); !read.ok()) return read;
  std::vector<Variation> variations;
  if (Status read = ReadVariations(path, &variations); !read.ok()) return read;

  std::vector<SectionScan> sections = ScanSections(text, findings);
  CheckSectionNames(path, sections, findings);
  CheckTitles(variations, sections, findings);
  CheckNumbering(path, variations, sections, findings);
  CheckEmptyFields(variations, sections, findings);
  CheckFolders(path, variations, sections, !BaseContainerOf(text).empty(), findings);

  std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
    size_t a_line = a.line == 0 ? SIZE_MAX : a.line;
    size_t b_line = b.line == 0 ? SIZE_MAX : b.line;
    return a_line < b_line;
  });
  return Status::Ok();
}

}  // namespace fltsim::cli
