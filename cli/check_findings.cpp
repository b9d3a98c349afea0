#include "check_findings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "entries/variation_sections.h"
#include "ini/line_rules.h"
#include "platform/file_system.h"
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
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  std::vector<SectionScan> sections;
  size_t number = 0;
  while (!text.empty()) {
    std::string_view line = ini::NextLine(&text);
    ++number;
    std::string_view name;
    std::string_view key;
    std::string_view value;
    if (ini::ParseHeader(line, &name)) {
      sections.push_back({std::string(name), number, {}});
    } else if (!sections.empty() && ini::ParseKeyLine(line, &key, &value) && !key.empty()) {
      auto [first, inserted] = sections.back().first_key_line.emplace(ini::FoldName(key), number);
      if (!inserted) {
        findings->push_back({"duplicate-key", sections.back().name, number,
                             "key \"" + std::string(key) + "\" repeats line " +
                                 std::to_string(first->second) + "; readers use that one"});
      }
    }
  }
  return sections;
}

void CheckSectionNames(const std::vector<SectionScan>& sections, std::vector<Finding>* findings) {
  constexpr std::string_view kPrefix = "fltsim.";
  std::map<std::string, size_t> first_line;  // folded name -> line
  for (const SectionScan& section : sections) {
    std::string folded = ini::FoldName(section.name);
    auto [first, inserted] = first_line.emplace(folded, section.line);
    if (folded.rfind(kPrefix, 0) != 0) continue;
    if (!ParseVariationNumber(section.name)) {
      findings->push_back({"unread-section", section.name, section.line,
                           "not read as a variation: the number after \"fltsim.\" must be "
                           "decimal digits without a sign or a leading zero"});
    } else if (!inserted) {
      findings->push_back({"unread-section", section.name, section.line,
                           "repeats the section on line " + std::to_string(first->second) +
                               "; only that one is read"});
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
                             "; add and delete refuse the file until each has its own title"});
  }
}

void CheckNumbering(const std::vector<Variation>& variations,
                    const std::vector<SectionScan>& sections, std::vector<Finding>* findings) {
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
                               VariationSectionName(number) +
                               " and after (fltsim renumber mends it)"});
    }
    expected = number + 1;
  }
}

// The entry of `directory` whose name equals `name` ignoring ASCII case and
// that is a directory.
bool HasFolder(const std::filesystem::path& directory, const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(directory / name, error)) return true;
  std::string folded = ini::FoldName(name);
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (ini::FoldName(it->path().filename().string()) == folded && it->is_directory(error)) {
      return true;
    }
  }
  return false;
}

// The folder name a texture value stands for. Files in the newer style write
// `texture = "Blue" ; a comment`; the profile rules keep the comment and the
// quotes in the value, but the simulator reading such a file takes the name
// without them, and so does the folder the user has to create.
std::string TextureFolderName(std::string_view value) {
  value = value.substr(0, value.find(';'));
  return "texture." + std::string(ini::Unquote(ini::TrimBlanks(value)));
}

void CheckTextures(const char* path, const std::vector<Variation>& variations,
                   const std::vector<SectionScan>& sections, std::vector<Finding>* findings) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) directory = ".";
  for (const Variation& variation : variations) {
    const std::string& texture = variation.entry.texture;
    if (texture.empty()) continue;  // the aircraft's own texture folder
    std::string folder = TextureFolderName(texture);
    if (HasFolder(directory, folder) || HasFolder(directory, "texture." + texture)) continue;
    findings->push_back({"missing-texture", variation.section,
                         KeyLine(sections, variation.section, "texture"),
                         "texture=" + texture + " names the folder " + folder +
                             ", which is not beside the file"});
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
  CheckSectionNames(sections, findings);
  CheckTitles(variations, sections, findings);
  CheckNumbering(variations, sections, findings);
  CheckTextures(path, variations, sections, findings);

  std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
    size_t a_line = a.line == 0 ? SIZE_MAX : a.line;
    size_t b_line = b.line == 0 ? SIZE_MAX : b.line;
    return a_line < b_line;
  });
  return Status::Ok();
}

}  // namespace fltsim::cli
