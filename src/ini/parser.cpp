// Splitting a file into sections. The parser only finds header lines: keys
// are read from a section's body when they are asked for, so parsing a large
// file costs one search over its bytes (VisitBracketLineStarts) and one
// record per section.
#include <memory>
#include <utility>
#include <vector>

#include "ini/document.h"
#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

std::string_view DetectLineEnding(std::string_view text) {
  size_t end = FindLineBreak(text);
  if (end == std::string_view::npos) return "\r\n";
  if (text[end] == '\n') return "\n";
  return text.substr(end + 1, 1) == "\n" ? "\r\n" : "\r";
}

}  // namespace

Document Document::Parse(std::string text) {
  return Parse(std::make_shared<const std::string>(std::move(text)));
}

Document Document::Parse(std::shared_ptr<const std::string> text) {
  Document doc;
  doc.text_ = std::move(text);
  std::string_view all = *doc.text_;
  doc.line_ending_ = std::string(DetectLineEnding(all));

  // The byte-order mark stays with the text before the first header, so that
  // removing the first section never removes it.
  size_t start = all.substr(0, 3) == kUtf8Bom ? kUtf8Bom.size() : 0;

  // Only a line whose first byte that is not a blank is "[" can be a header.
  // They are found first, so that the sections get their room at once:
  // growing the array section by section would copy it a dozen times on a
  // large file and touch twice its memory.
  std::vector<size_t> candidates;
  VisitBracketLineStarts(all, start, [&candidates](size_t pos) { candidates.push_back(pos); });
  doc.sections_.reserve(candidates.size() + 2);
  doc.index_.Reserve(candidates.size() + 2);
  doc.sections_.push_back(Section{});
  for (size_t pos : candidates) {
    std::string_view after = all.substr(pos);
    std::string_view line = NextLine(&after);
    std::string_view name;
    if (!ParseHeader(line, &name)) continue;
    doc.sections_.back().end = pos;
    Section& section = doc.sections_.emplace_back();
    section.name = std::string(name);
    section.begin = pos;
    section.header_size = all.size() - after.size() - pos;
    section.name_chain =
        static_cast<uint32_t>(doc.index_.Add(doc.sections_.size() - 1, name, doc.NameOf()));
  }
  doc.sections_.back().end = all.size();
  return doc;
}

}  // namespace fltsim::ini
