// Editing a Document. Each edit rewrites only the lines it means to change,
// in the file's own line ending, and refuses text that cannot be stored as
// INI lines: a line break inside a name or value would let a caller's text
// add keys or whole sections that it never asked for.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "ini/document.h"
#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool EndsWithLineBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

Status CheckSectionName(std::string_view name) {
  // The empty name reads the text before the first header (document.cpp),
  // which no write gives a header of its own: refused, as "[]" would be
  // added and never read.
  if (name.empty()) return Status::Invalid("the empty section name cannot be written");
  // No line break, no "]" and no blank at either end, in one pass: a rewrite
  // asks it of every section it writes.
  bool storable = !IsBlank(name.front()) && !IsBlank(name.back());
  for (char c : name) storable = storable && c != '\r' && c != '\n' && c != ']';
  if (!storable) return Status::Invalid("section name cannot be stored in an INI file");
  return Status::Ok();
}

Status CheckKey(std::string_view key) {
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';' || TrimBlanks(key).size() != key.size()) {
    return Status::Invalid("key name cannot be stored in an INI file");
  }
  return Status::Ok();
}

Status CheckValue(std::string_view value) {
  if (HasLineBreak(value)) return Status::Invalid("value holds a line break");
  return Status::Ok();
}

Status CheckSectionLine(std::string_view line) {
  std::string_view name;
  if (HasLineBreak(line)) return Status::Invalid("section line holds a line break");
  if (ParseHeader(line, &name)) return Status::Invalid("section line would start a new section");
  return Status::Ok();
}

// The line `line` (a key line) with its value replaced. Everything around the
// value stays: the key's spelling, the blanks around "=", quotes and
// trailing blanks. A key line without "=" gets one after its name.
std::string RewriteKeyLine(std::string_view line, std::string_view value) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1])) --end;
    return std::string(line.substr(0, end)) + "=" + std::string(value) +
           std::string(line.substr(end));
  }
  std::string_view after = line.substr(equals + 1);
  size_t lead = 0;
  while (lead < after.size() && IsBlank(after[lead])) ++lead;
  std::string_view old_value = TrimBlanks(after);
  std::string_view trailing = after.substr(lead + old_value.size());
  bool quoted = Unquote(old_value).size() != old_value.size();

  std::string rewritten(line.substr(0, equals + 1 + lead));
  if (quoted) rewritten += old_value.front();
  rewritten += value;
  if (quoted) rewritten += old_value.front();
  rewritten += trailing;
  return rewritten;
}

// The byte length of the line ending at the end of `text` (0, 1 or 2).
size_t TrailingLineBreakSize(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") return 2;
  return EndsWithLineBreak(text) ? 1 : 0;
}

}  // namespace

void Document::EndLastLine(bool* ends_with_blank_line) {
  Chunk* last = nullptr;
  for (size_t i = sections_.size(); i-- > 0 && last == nullptr;) {
    Section& s = sections_[i];
    if (s.removed) continue;
    if (s.deferred != kNotDeferred && !deferred_[s.deferred].whole_body) {
      // Its text ends with a line ending, after a line that is not blank.
      *ends_with_blank_line = false;
      return;
    }
    // A line edit may end the file in any way: it is made now (one
    // section), and looked at like any other text.
    if (s.deferred != kNotDeferred) SetBody(&s, {BodyView(s)});
    if (!s.body.empty()) {
      last = &s.body;
    } else if (!s.header.empty()) {
      last = &s.header;
    }
  }
  std::string_view text = last ? last->View(Original()) : std::string_view();
  // An empty file needs no separator, nor does one that holds only a
  // byte-order mark. The same three bytes ending a section's body are a line
  // like any other, which the new header must not be glued to.
  bool only_a_bom = text == kUtf8Bom && last == &sections_.front().body;
  if (text.empty() || only_a_bom) {
    *ends_with_blank_line = true;
    return;
  }
  if (!EndsWithLineBreak(text)) {
    SetOwned(last, {text, line_ending_});
    text = last->View(Original());
  }
  // Chunks start at line starts, so the whole last line is inside this one.
  std::string_view without_break = text.substr(0, text.size() - TrailingLineBreakSize(text));
  // The last line is blank when only blanks lie between its start and its
  // end: walking back over them reaches a line break or the chunk's start.
  // (A byte-order mark is no blank, so a line holding one is not blank.)
  size_t pos = without_break.size();
  while (pos > 0 && IsBlankInLine(without_break[pos - 1])) --pos;
  *ends_with_blank_line =
      pos == 0 || without_break[pos - 1] == '\n' || without_break[pos - 1] == '\r';
}

size_t Document::AppendSection(std::string_view name, size_t hash, std::string_view body,
                               std::string_view body_ending) {
  // New text is about to be stored: let go of the old first if it is dead.
  ReleaseOriginalIfMostlyDead();
  bool ends_with_blank_line = false;
  EndLastLine(&ends_with_blank_line);
  std::string_view separator = ends_with_blank_line ? std::string_view() : line_ending_;
  // Header and body as one run of the store, split after the header.
  std::string_view kept =
      store_.Keep({separator, "[", name, "]", line_ending_, body, body_ending});
  if (sections_.size() == sections_.capacity()) DropRemovedSections();
  size_t header_size = separator.size() + name.size() + 2 + line_ending_.size();
  Section section;
  section.name = std::string(name);
  section.header = Chunk::Owned(kept.substr(0, header_size));
  if (kept.size() > header_size) section.body = Chunk::Owned(kept.substr(header_size));
  sections_.push_back(std::move(section));
  size_t index = sections_.size() - 1;
  sections_[index].name_chain = index_.Add(index, sections_[index].name, hash, NameOf());
  return index;
}

void Document::DropRemovedSections() {
  // A rewrite removes thousands of sections and then appends as many: the
  // places of the removed ones are taken before the array grows, so that
  // it never holds both the old sections and the new ones twice over.
  // Section 0, the text before the first header, is never removed.
  size_t live = 0;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].removed) continue;
    if (live != i) sections_[live] = std::move(sections_[i]);
    ++live;
  }
  if (live == sections_.size()) return;
  sections_.resize(live);
  Invalidate();
  index_ = SectionIndex();
  for (size_t i = 1; i < sections_.size(); ++i) AddToIndex(i);
}

Status Document::SetValue(std::string_view section, std::string_view key,
                          std::string_view value) {
  for (const Status& check : {CheckSectionName(section), CheckKey(key), CheckValue(value)}) {
    if (!check.ok()) return check;
  }
  Invalidate();
  std::string new_line = std::string(key) + "=" + std::string(value);
  size_t hash = FoldedNameHash(section);
  size_t index = index_.First(section, hash, NameOf());
  if (index == kNone) {
    AppendSection(section, hash, new_line, line_ending_);
    return Status::Ok();
  }

  Section& target = sections_[index];
  std::string_view body = BodyView(target);
  size_t insert_at = 0;  // just after the last non-blank line
  for (size_t offset = 0; offset < body.size();) {
    std::string_view rest = body.substr(offset);
    std::string_view line = NextLine(&rest);
    size_t next = body.size() - rest.size();
    std::string_view name;
    std::string_view old_value;
    bool has_equals = false;
    // The key the reads find, with or without "=" (line_rules.h).
    if (ReadKeyLine(line, &name, &old_value, &has_equals) && NamesEqual(name, key)) {
      std::string rewritten = RewriteKeyLine(line, value);
      if (target.deferred == kNotDeferred && target.body.is_original() &&
          EditLineInPlace(&target, offset, line.size(), rewritten)) {
        return Status::Ok();
      }
      SetBody(&target,
               {body.substr(0, offset), rewritten, body.substr(offset + line.size())});
      ReleaseOriginalIfMostlyDead();
      return Status::Ok();
    }
    if (!IsBlankLine(line)) insert_at = next;
    offset = next;
  }

  // A missing key. At the very end of a file without a final line break the
  // new line takes that place, so the file still ends without one.
  if (body.empty() && !EndsWithLineBreak(HeaderView(target))) {
    SetOwned(&target.header, {HeaderView(target), line_ending_});
    SetBody(&target, {new_line});
    return Status::Ok();
  }
  if (insert_at == body.size() && !body.empty() && !EndsWithLineBreak(body)) {
    SetBody(&target, {body, line_ending_, new_line});
  } else {
    SetBody(&target,
             {body.substr(0, insert_at), new_line, line_ending_, body.substr(insert_at)});
  }
  ReleaseOriginalIfMostlyDead();
  return Status::Ok();
}

bool Document::RemoveSection(std::string_view section) {
  size_t index = index_.RemoveFirst(section, NameOf());
  if (index == kNone) return false;
  MarkRemoved(index);
  return true;
}

bool Document::RemoveSectionWithContent(std::string_view section) {
  size_t index = index_.RemoveFirstIf(section, NameOf(), [this](size_t found) {
    return BodyHasContent(sections_[found]);
  });
  if (index == kNone) return false;
  MarkRemoved(index);
  return true;
}

void Document::MarkRemoved(size_t index) {
  Invalidate();
  Section& removed = sections_[index];
  removed.removed = true;
  Discard(removed.header);
  Discard(removed.body);
  // No release here: removing sections adds no text, and a rewrite removes
  // them all before it writes any. Released part-way, the original would
  // have its last live variations copied only to be removed next.
}

Status Document::ReplaceSection(std::string_view section,
                                const std::vector<std::string_view>& lines) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  for (std::string_view line : lines) {
    if (Status check = CheckSectionLine(line); !check.ok()) return check;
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

Status Document::ReplaceSectionTextOfCheckedLines(std::string_view section,
                                                  std::string_view text) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  if (text.empty()) return ReplaceBody(section, {}, {});
  return ReplaceBody(section, text, line_ending_);
}

class Document::LineEdits final : public DeferredText {
 public:
  explicit LineEdits(std::shared_ptr<const std::string> original)
      : original_(std::move(original)) {}

  // Offsets into the original, in 32 bits: a smaller record per edited
  // section (EditLineInPlace refuses a larger original).
  struct Edit {
    uint32_t body_offset;
    uint32_t body_size;
    uint32_t line_offset;  // within the body
    uint32_t line_size;
    std::string_view new_line;  // in the document's store
  };

  const std::string& original() const { return *original_; }

  size_t Add(const Edit& edit) {
    edits_.push_back(edit);
    return edits_.size() - 1;
  }

  void AppendTo(size_t item, std::string_view, std::string* out) const override {
    const Edit& e = edits_[item];
    std::string_view body = std::string_view(*original_).substr(e.body_offset, e.body_size);
    out->append(body.substr(0, e.line_offset));
    out->append(e.new_line);
    out->append(body.substr(e.line_offset + e.line_size));
  }

 private:
  std::shared_ptr<const std::string> original_;
  std::vector<Edit> edits_;
};

bool Document::EditLineInPlace(Section* s, size_t line_offset, size_t line_size,
                               std::string new_line) {
  if (!original_ || original_->size() > UINT32_MAX) return false;
  if (!line_edits_) {
    line_edits_ = std::make_shared<LineEdits>(original_);
    deferred_texts_.push_back(line_edits_);
  }
  LineEdits::Edit edit{static_cast<uint32_t>(s->body.offset()), static_cast<uint32_t>(s->body.size()),
                       static_cast<uint32_t>(line_offset), static_cast<uint32_t>(line_size),
                       store_.Keep(new_line)};
  size_t item = line_edits_->Add(edit);
  s->deferred = deferred_.size();
  deferred_.push_back(Deferred{line_edits_.get(), item, nullptr, true});
  return true;
}

Status Document::ReplaceSectionWithDeferredText(std::string_view section,
                                                std::shared_ptr<const DeferredText> text,
                                                size_t item) {
  if (Status check = CheckSectionName(section); !check.ok()) return check;
  size_t hash = FoldedNameHash(section);
  if (index_.First(section, hash, NameOf()) != kNone) {
    // A section already there keeps its place and its trailing blank
    // lines: made now, by the rules of ReplaceBody.
    std::string made;
    text->AppendTo(item, line_ending_, &made);
    return ReplaceBody(section, made, line_ending_);
  }
  Invalidate();
  if (deferred_texts_.empty() || deferred_texts_.back() != text) {
    deferred_texts_.push_back(text);
  }
  size_t index = AppendSection(section, hash, {}, {});
  sections_[index].deferred = deferred_.size();
  deferred_.push_back(Deferred{text.get(), item, nullptr, false});
  return Status::Ok();
}

Status Document::ReplaceBody(std::string_view section, std::string_view text,
                             std::string_view final_ending) {
  Invalidate();
  size_t hash = FoldedNameHash(section);
  size_t index = index_.First(section, hash, NameOf());
  if (index == kNone) {
    AppendSection(section, hash, text, final_ending);
    return Status::Ok();
  }

  Section& target = sections_[index];
  std::string_view body = BodyView(target);
  size_t keep_from = 0;  // the blank lines after the last non-blank one stay
  for (size_t offset = 0; offset < body.size();) {
    std::string_view rest = body.substr(offset);
    std::string_view line = NextLine(&rest);
    size_t next = body.size() - rest.size();
    if (!IsBlankLine(line)) keep_from = next;
    offset = next;
  }
  std::string_view kept = body.substr(keep_from);
  bool ends_open = body.empty() ? !EndsWithLineBreak(HeaderView(target))
                                : !EndsWithLineBreak(body);
  if (body.empty() && ends_open) SetOwned(&target.header, {HeaderView(target), line_ending_});
  // A file that ended without a line break still does.
  if (ends_open && kept.empty()) final_ending = {};
  SetBody(&target, {text, final_ending, kept});
  ReleaseOriginalIfMostlyDead();
  return Status::Ok();
}

}  // namespace fltsim::ini
