// Splitting a file into sections. The parser only finds header lines: keys
// are read from a section's body when they are asked for, so parsing a large
// file costs one pass over its bytes and one record per section.
#include <cstring>
#include <utility>

#include "ini/document.h"
#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view DetectLineEnding(std::string_view text) {
  size_t end = FindLineBreak(text);
  if (end == std::string_view::npos) return "\r\n";
  if (text[end] == '\n') return "\n";
  if (end + 1 < text.size() && text[end + 1] == '\n') return "\r\n";
  return "\r";
}

}  // namespace

Document Document::Parse(std::string text) {
  Document doc;
  doc.original_ = std::move(text);
  const std::string& bytes = doc.original_;
  doc.line_ending_ = std::string(DetectLineEnding(bytes));

  // The byte-order mark stays with the text before the first header, so that
  // removing the first section never removes it.
  size_t start = std::string_view(bytes).substr(0, 3) == kUtf8Bom ? kUtf8Bom.size() : 0;

  doc.sections_.push_back(Section{});
  size_t body_start = 0;  // where the current section's body began
  size_t pos = start;
  while (pos < bytes.size()) {
    std::string_view rest = std::string_view(bytes).substr(pos);
    std::string_view after = rest;
    std::string_view line = NextLine(&after);
    size_t next = bytes.size() - after.size();
    std::string_view name;
    // Most lines are keys: only one that starts with "[" can be a header.
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first < line.size() && line[first] == '[' && ParseHeader(line, &name)) {
      Section& previous = doc.sections_.back();
      previous.body = Chunk::Original(body_start, pos - body_start);
      Section section;
      section.name = std::string(name);
      section.header = Chunk::Original(pos, next - pos);
      doc.sections_.push_back(std::move(section));
      doc.AddToIndex(doc.sections_.size() - 1);
      body_start = next;
    }
    pos = next;
  }
  doc.sections_.back().body = Chunk::Original(body_start, bytes.size() - body_start);
  return doc;
}

void Document::AddToIndex(size_t index) {
  const std::string& name = sections_[index].name;
  auto it = index_.find(name);
  if (it == index_.end()) it = index_.emplace(name, std::vector<size_t>()).first;
  it->second.push_back(index);
}

}  // namespace fltsim::ini
