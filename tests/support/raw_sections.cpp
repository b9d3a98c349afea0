/*
 * Splits a file's bytes into sections and looks up values in them without calling the exports, so
 * tests can check what was written by other means. SplitSections keeps each section's exact text
 * beside its separate lines; TitlesIn picks the variation sections from that and asks ValueOf for
 * each title.
 */
#include "support/raw_sections.h"

#include <cctype>

#include "support/temp_dir.h"

namespace fltsim::testing {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<RawSection> SplitSections(const std::string& file) {
  std::vector<RawSection> sections;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t end = file.find_first_of("\r\n", pos);
    size_t next = end == std::string::npos ? file.size() : end + 1;
    // CR LF counts as one line end; a lone CR or LF ends a line too.
    if (end != std::string::npos && file[end] == '\r' && next < file.size() && file[next] == '\n') {
      ++next;
    }
    std::string line = file.substr(pos, (end == std::string::npos ? file.size() : end) - pos);
    std::string trimmed = Trim(line);
    // A UTF-8 byte order mark would otherwise hide a '[' at the start of the file.
    if (pos == 0 && trimmed.rfind("\xEF\xBB\xBF", 0) == 0) trimmed = trimmed.substr(3);
    // The last ']' closes the name, so "[a]b] x" is named "a]b" and the rest is ignored.
    size_t close = trimmed.rfind(']');
    if (!trimmed.empty() && trimmed[0] == '[' && close != std::string::npos) {
      sections.push_back({Trim(trimmed.substr(1, close - 1)), "", {}});
    } else if (!sections.empty()) {
      sections.back().lines.push_back(line);
    }
    // A header has already pushed its section, so text includes the header line and the original
    // line ends. Anything before the first header is dropped.
    if (!sections.empty()) sections.back().text += file.substr(pos, next - pos);
    pos = next;
  }
  return sections;
}

bool IsVariationSectionName(const std::string& name) {
  std::string lower = Lower(name);
  // Seven characters are "fltsim." with no number after it.
  if (lower.rfind("fltsim.", 0) != 0 || lower.size() == 7) return false;
  std::string digits = lower.substr(7);
  // "fltsim.0" is a variation, "fltsim.01" is not.
  if (digits.size() > 1 && digits[0] == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // At most nine digits, so the number fits in 32 bits.
  return digits.size() < 10;
}

std::string ValueOf(const RawSection& section, const std::string& key) {
  for (const std::string& line : section.lines) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    size_t equals = trimmed.find('=');
    // Keys match in any case, and the first match wins over later duplicates.
    if (equals == std::string::npos || Lower(Trim(trimmed.substr(0, equals))) != Lower(key)) continue;
    std::string value = Trim(trimmed.substr(equals + 1));
    // One matching pair of quotes is removed, and blanks inside it stay. A lone quote is too short
    // to be a pair.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "";
}

std::vector<std::string> TitlesIn(const std::string& path) {
  std::vector<std::string> titles;
  for (const RawSection& section : SplitSections(ReadBytes(path))) {
    // A variation without a title adds "", so the list has one item per variation, in file order.
    if (IsVariationSectionName(section.name)) titles.push_back(ValueOf(section, "title"));
  }
  return titles;
}

std::string TextBeforeVariations(const std::string& bytes) {
  size_t first = bytes.find("[fltsim.");
  // With no variation in the text, all of it comes before.
  return first == std::string::npos ? bytes : bytes.substr(0, first);
}

}  // namespace fltsim::testing
