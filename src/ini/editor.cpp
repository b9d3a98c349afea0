// Editing a Document. Each edit rewrites only the lines it means to change,
// in the file's own line ending, and refuses text that cannot be stored as
// INI lines: a line break inside a name or value would let a caller's text
// add keys or whole sections that it never asked for.
#include <initializer_list>
#include <memory>
#include <string>

#include "ini/document.h"
#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

constexpr size_t kNone = SectionIndex::kNone;

Status CheckSectionName(std::string_view name) {
  // The empty name reads the text before the first header, which no write
  // gives a header of its own: "[]" would be added and never read.
  if (name.empty()) return Status::Invalid("the empty section name cannot be written");
  // No line break, no "]" and no blank at either end, in one pass: a rewrite
  // asks it of every section it writes.
  bool storable = !IsBlank(name.front()) && !IsBlank(name.back());
  for (char c : name) storable = storable && c != '\r' && c != '\n' && c != ']';
  if (!storable) return Status::Invalid("section name cannot be stored in an INI file");
  return Status::Ok();
}

// The line `line` (a key line) with its value replaced. Everything around the
// value stays: the key's spelling, the blanks around "=", quotes and
// trailing blanks. A key line without "=" gets one after its name.
std::string RewriteKeyLine(std::string_view line, std::string_view value) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    std::string_view name = TrimBlanks(line);
    size_t end = static_cast<size_t>(name.data() - line.data()) + name.size();
    return std::string(line.substr(0, end)).append("=").append(value).append(line.substr(end));
  }
  std::string_view old_value = TrimBlanks(line.substr(equals + 1));
  size_t at = static_cast<size_t>(old_value.data() - line.data());
  bool quoted = Unquote(old_value).size() != old_value.size();
  std::string_view quote = quoted ? old_value.substr(0, 1) : std::string_view();
  return std::string(line.substr(0, at))
      .append(quote)
      .append(value)
      .append(quote)
      .append(line.substr(at + old_value.size()));
}

}  // namespace

void Document::ReplaceInBody(Section* s, size_t from, size_t to, std::string_view text) {
  Invalidate();
  if (!s->change) {
    // Untouched: only the new text is kept, between the text's parts.
    size_t body = s->begin + s->header_size;
    s->change = std::make_unique<Change>(Change{body + from, body + to, std::string(text)});
    return;
  }
  std::string_view whole = Whole(*s);
  size_t at = s->header_size;
  SetWhole(s, at, {whole.substr(0, at + from), text, whole.substr(at + to)});
}

void Document::SetWhole(Section* s, size_t header_size,
                        std::initializer_list<std::string_view> parts) {
  Invalidate();
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string made;
  made.reserve(size);
  for (std::string_view part : parts) made.append(part);
  s->change = std::make_unique<Change>(Change{s->begin, s->end, std::move(made)});
  s->header_size = header_size;
}

bool Document::EndLastLine() {
  for (size_t i = sections_.size(); i-- > 0;) {
    Section& s = sections_[i];
    if (s.removed) continue;
    std::string_view whole = Whole(s);
    if (whole.empty()) continue;
    // An empty file needs no separator, nor does one that holds only a
    // byte-order mark. The same three bytes ending a section's body are a
    // line like any other, which the new header must not be glued to.
    if (i == 0 && whole == kUtf8Bom) return true;
    if (!EndsWithLineBreak(whole)) {
      SetWhole(&s, s.header_size, {whole, line_ending_});
      whole = Whole(s);
    }
    // Sections start at line starts, so the whole last line is inside this one.
    return LastLineIsBlank(whole);
  }
  return true;
}

void Document::AppendNewSection(std::string_view name, std::string_view body,
                                std::string_view body_ending) {
  std::string_view separator = EndLastLine() ? std::string_view() : line_ending_;
  Section added;
  added.name = std::string(name);
  added.begin = added.end = text_->size();
  SetWhole(&added, separator.size() + name.size() + 2 + line_ending_.size(),
           {separator, "[", name, "]", line_ending_, body, body_ending});
  sections_.push_back(std::move(added));
  sections_.back().name_chain =
      static_cast<uint32_t>(index_.Add(sections_.size() - 1, sections_.back().name, NameOf()));
}

Status Document::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';' || TrimBlanks(key).size() != key.size()) {
    return Status::Invalid("key name cannot be stored in an INI file");
  }
  if (HasLineBreak(value)) return Status::Invalid("value holds a line break");
  std::string new_line = std::string(key) + "=" + std::string(value);
  size_t index = index_.First(section, NameOf());
  if (index == kNone) {
    AppendNewSection(section, new_line, line_ending_);
    return Status::Ok();
  }

  Section& target = sections_[index];
  std::string_view body = BodyView(target);
  size_t insert_at = 0;  // just after the last non-blank line
  for (std::string_view rest = body; !rest.empty();) {
    size_t offset = body.size() - rest.size();
    std::string_view line = NextLine(&rest);
    std::string_view name;
    std::string_view old_value;
    bool has_equals = false;
    // The key the reads find, with or without "=" (line_rules.h).
    if (ReadKeyLine(line, &name, &old_value, &has_equals) && NamesEqual(name, key)) {
      // Only the line is kept anew: a value set in every section of a large
      // file copies no body.
      ReplaceInBody(&target, offset, offset + line.size(), RewriteKeyLine(line, value));
      return Status::Ok();
    }
    if (!IsBlankLine(line)) insert_at = body.size() - rest.size();
  }

  // A missing key. At the very end of a file without a final line break the
  // new line takes that place, so the file still ends without one.
  if (body.empty() && !EndsWithLineBreak(HeaderView(target))) {
    std::string_view header = HeaderView(target);
    SetWhole(&target, header.size() + line_ending_.size(), {header, line_ending_, new_line});
  } else if (insert_at == body.size() && !body.empty() && !EndsWithLineBreak(body)) {
    ReplaceInBody(&target, body.size(), body.size(), line_ending_ + new_line);
  } else {
    ReplaceInBody(&target, insert_at, insert_at, new_line + line_ending_);
  }
  return Status::Ok();
}

bool Document::RemoveSection(std::string_view section) {
  return MarkRemoved(index_.RemoveFirst(section, NameOf()));
}

bool Document::RemoveSectionWithContent(std::string_view section) {
  return MarkRemoved(index_.RemoveFirst(section, NameOf(),
                                        [this](size_t found) { return BodyHasContent(found); }));
}

bool Document::MarkRemoved(size_t index) {
  if (index == kNone) return false;
  Invalidate();
  sections_[index].removed = true;
  sections_[index].change.reset();
  return true;
}

Status Document::ReplaceSection(std::string_view section,
                                const std::vector<std::string_view>& lines) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  for (std::string_view line : lines) {
    std::string_view name;
    if (HasLineBreak(line)) return Status::Invalid("section line holds a line break");
    if (ParseHeader(line, &name)) return Status::Invalid("section line would start a new section");
  }
  size_t size = 0;
  for (std::string_view line : lines) size += line.size() + line_ending_.size();
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += line_ending_;
    text += lines[i];
  }
  return ReplaceBody(section, text, lines.empty() ? std::string_view() : line_ending_);
}

Status Document::ReplaceSectionTextOfCheckedLines(std::string_view section, std::string_view text) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  if (text.empty()) return ReplaceBody(section, {}, {});
  return ReplaceBody(section, text, line_ending_);
}

Status Document::ReplaceBody(std::string_view section, std::string_view text,
                             std::string_view final_ending) {
  size_t index = index_.First(section, NameOf());
  if (index == kNone) {
    AppendNewSection(section, text, final_ending);
    return Status::Ok();
  }

  Section& target = sections_[index];
  std::string_view header = HeaderView(target);
  std::string_view body = BodyView(target);
  size_t keep_from = 0;  // the blank lines after the last non-blank one stay
  for (std::string_view rest = body; !rest.empty();) {
    if (!IsBlankLine(NextLine(&rest))) keep_from = body.size() - rest.size();
  }
  std::string_view kept = body.substr(keep_from);
  bool ends_open = !EndsWithLineBreak(body.empty() ? header : body);
  std::string_view header_ending = body.empty() && ends_open ? line_ending_ : std::string_view();
  // A file that ended without a line break still does.
  if (ends_open && kept.empty()) final_ending = {};
  SetWhole(&target, header.size() + header_ending.size(),
           {header, header_ending, text, final_ending, kept});
  return Status::Ok();
}

}  // namespace fltsim::ini
