// Splitting a file into sections. The parser only finds header lines: keys
// are read from a section's body when they are asked for, so parsing a large
// file costs one pass over its bytes (line_scan.h) and one record per
// section.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ini/document.h"
#include "ini/line_rules.h"
#include "ini/line_scan.h"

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
  doc.parsed_size_ = text.size();
  doc.original_ = std::make_shared<const std::string>(std::move(text));
  const std::string& bytes = *doc.original_;
  doc.line_ending_ = std::string(DetectLineEnding(bytes));

  // The byte-order mark stays with the text before the first header, so that
  // removing the first section never removes it.
  size_t start = std::string_view(bytes).substr(0, 3) == kUtf8Bom ? kUtf8Bom.size() : 0;

  // Only a line whose first byte that is not a blank is "[" can be a header.
  // They are found first, so that the sections get their room at once:
  // growing the array section by section would copy it a dozen times on a
  // large file and touch twice its memory.
  std::string_view all = bytes;
  std::vector<size_t> candidates;
  VisitBracketLineStarts(all, start, [&candidates](size_t pos) { candidates.push_back(pos); });
  // A little more: a rewrite that removes every variation appends as many
  // again, and an add one more, in places the removed ones leave (pages
  // reserved and never used cost nothing).
  size_t room = candidates.size() + 1 + candidates.size() / 16 + 16;
  doc.sections_.reserve(room);
  doc.index_.Reserve(room);
  doc.sections_.push_back(Section{});
  size_t body_start = 0;  // where the current section's body began
  for (size_t pos : candidates) {
    std::string_view after = all.substr(pos);
    std::string_view line = NextLine(&after);
    std::string_view name;
    if (!ParseHeader(line, &name)) continue;
    size_t next = all.size() - after.size();
    Section& previous = doc.sections_.back();
    previous.body = Chunk::Original(body_start, pos - body_start);
    Section section;
    section.name = std::string(name);
    section.header = Chunk::Original(pos, next - pos);
    doc.sections_.push_back(std::move(section));
    doc.AddToIndex(doc.sections_.size() - 1);
    body_start = next;
  }
  doc.sections_.back().body = Chunk::Original(body_start, bytes.size() - body_start);
  return doc;
}

void Document::AddToIndex(size_t index) {
  sections_[index].name_chain = index_.Add(index, sections_[index].name, NameOf());
}

}  // namespace fltsim::ini
