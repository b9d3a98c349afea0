// Reading a Document and laying it out for saving.
#include "ini/document.h"

#include "ini/line_rules.h"

namespace fltsim::ini {

bool Document::BodyHasContent(size_t index) const {
  // A line is content when its first byte that is not a blank is neither
  // ";" nor a NUL, or is a NUL on a line that holds "=" (IsBlankLine); CR
  // and LF are blanks, so a blank line runs into the next. The first line
  // of most sections is content, so the body is read byte by byte from the
  // start rather than split into lines.
  std::string_view body = ReadBody(index);
  for (size_t i = 0; i < body.size();) {
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i == body.size()) return false;
    if (body[i] != ';' && body[i] != '\0') return true;
    // A comment, or a line empty up to a NUL: on to the next line.
    std::string_view rest = body.substr(i);
    std::string_view line = NextLine(&rest);
    if (body[i] == '\0' && line.find('=') != std::string_view::npos) return true;
    i = body.size() - rest.size();
  }
  return false;
}

size_t Document::FindIndex(std::string_view name) const {
  // The empty name is the text before the first header, as for the
  // platform, which a header without a name ("[]") never takes the place of.
  return name.empty() ? 0 : index_.First(name, NameOf());
}

std::string_view Document::ReadBody(size_t index) const {
  std::string_view body = BodyView(sections_[index]);
  // The mark stays with the text before the first header (parser.cpp), but
  // is no part of its first line.
  if (index == 0 && body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
  return body;
}

std::optional<std::string> Document::GetValue(std::string_view section,
                                              std::string_view key) const {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  bool remembered = memo_.section != SectionIndex::kNone && memo_.asked_name == section;
  size_t index = remembered ? memo_.section : FindIndex(section);
  if (index == SectionIndex::kNone) return std::nullopt;
  if (memo_.section != index) {
    memo_.asked_name.assign(section);
    memo_.keys.clear();
    std::string_view rest = ReadBody(index);
    while (!rest.empty()) {
      std::string_view name;
      std::string_view value;
      bool has_equals = false;
      if (ReadKeyLine(NextLine(&rest), &name, &value, &has_equals)) {
        memo_.keys.emplace_back(name, value);
      }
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
  return index != SectionIndex::kNone && BodyHasContent(index);
}

std::optional<std::vector<std::string>> Document::SectionLines(std::string_view section) const {
  size_t index = FindIndex(section);
  if (index == SectionIndex::kNone) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest = ReadBody(index);
  while (!rest.empty()) lines.emplace_back(NextLine(&rest));
  return lines;
}

std::vector<std::string> Document::SectionNames() const {
  std::vector<std::string> names;
  VisitSectionNames([&names](std::string_view name) { names.emplace_back(name); });
  return names;
}

std::string_view Document::Whole(const Section& s) const {
  if (!s.change) return std::string_view(*text_).substr(s.begin, s.end - s.begin);
  Change& change = *s.change;
  if (change.cut != s.begin || change.resume != s.end) {
    // Split by a value set in place: made whole for the read, as a later
    // edit would make it.
    std::string whole;
    whole.reserve(SizeOf(s));
    AppendSection(s, &whole);
    change = Change{s.begin, s.end, std::move(whole)};
  }
  return change.own;
}

size_t Document::SizeOf(const Section& s) const {
  if (!s.change) return s.end - s.begin;
  return (s.change->cut - s.begin) + s.change->own.size() + (s.end - s.change->resume);
}

void Document::AppendSection(const Section& s, std::string* out) const {
  std::string_view text = *text_;
  if (!s.change) {
    out->append(text.substr(s.begin, s.end - s.begin));
    return;
  }
  out->append(text.substr(s.begin, s.change->cut - s.begin));
  out->append(s.change->own);
  out->append(text.substr(s.change->resume, s.end - s.change->resume));
}

std::string Document::Text(size_t room) const {
  // Sized first, so that the one string of the file never moves while it
  // is filled (a move would hold the old and the new copy at once).
  size_t size = room;
  for (const Section& s : sections_) {
    if (!s.removed) size += SizeOf(s);
  }
  std::string text;
  text.reserve(size);
  for (const Section& s : sections_) {
    if (!s.removed) AppendSection(s, &text);
  }
  return text;
}

std::string Document::TextForNewSections(size_t room) const {
  std::string text = Text(room + 2 * line_ending_.size());
  if (text.empty() || text == kUtf8Bom) return text;
  if (!EndsWithLineBreak(text)) text += line_ending_;
  if (!LastLineIsBlank(text)) text += line_ending_;
  return text;
}

}  // namespace fltsim::ini
