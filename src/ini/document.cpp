// Reading a Document and laying it out for saving.
#include "ini/document.h"

#include "ini/line_rules.h"

namespace fltsim::ini {

size_t Document::FindIndex(std::string_view name) const {
  auto it = index_.find(FoldName(name));
  if (it == index_.end() || it->second.empty()) return static_cast<size_t>(-1);
  return it->second.front();
}

std::optional<std::string> Document::GetValue(std::string_view section,
                                              std::string_view key) const {
  size_t index = FindIndex(section);
  if (index == static_cast<size_t>(-1)) return std::nullopt;
  if (memo_.section != index) {
    memo_.keys.clear();
    std::string_view rest = BodyView(sections_[index]);
    while (!rest.empty()) {
      std::string_view name;
      std::string_view value;
      if (ParseKeyLine(NextLine(&rest), &name, &value)) memo_.keys.emplace_back(name, value);
    }
    memo_.section = index;
  }
  for (const auto& [name, value] : memo_.keys) {
    if (NamesEqual(name, key)) return std::string(Unquote(value));
  }
  return std::nullopt;
}

bool Document::HasContent(std::string_view section) const {
  size_t index = FindIndex(section);
  if (index == static_cast<size_t>(-1)) return false;
  std::string_view rest = BodyView(sections_[index]);
  while (!rest.empty()) {
    if (IsContentLine(NextLine(&rest))) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> Document::SectionLines(std::string_view section) const {
  size_t index = FindIndex(section);
  if (index == static_cast<size_t>(-1)) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest = BodyView(sections_[index]);
  while (!rest.empty()) lines.emplace_back(NextLine(&rest));
  return lines;
}

std::vector<std::string> Document::SectionNames() const {
  std::vector<std::string> names;
  for (size_t i = 1; i < sections_.size(); ++i) {
    if (!sections_[i].removed) names.push_back(sections_[i].name);
  }
  return names;
}

std::vector<std::string_view> Document::Pieces() const {
  std::vector<std::string_view> pieces;
  pieces.reserve(sections_.size() * 2);
  for (const Section& section : sections_) {
    if (section.removed) continue;
    if (!section.header.empty()) pieces.push_back(HeaderView(section));
    if (!section.body.empty()) pieces.push_back(BodyView(section));
  }
  return pieces;
}

std::string Document::Text() const {
  std::string text;
  for (std::string_view piece : Pieces()) text.append(piece);
  return text;
}

}  // namespace fltsim::ini
