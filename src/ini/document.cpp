// Reading a Document and laying it out for saving.
#include "ini/document.h"

#include "ini/line_rules.h"

namespace fltsim::ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// True when `body` holds a line that is neither blank nor a comment.
bool TextHasContent(std::string_view body) {
  // A line is content when its first byte that is not a blank is neither
  // ";" nor a NUL, or is a NUL on a line that holds "=" (IsBlankLine); CR
  // and LF are blanks, so a blank line runs into the next. The first line
  // of most sections is one, so the body is read byte by byte from the
  // start rather than split into lines.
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

}  // namespace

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
  bool remembered = memo_.section != static_cast<size_t>(-1) && memo_.asked_name == section;
  size_t index = remembered ? memo_.section : FindIndex(section);
  if (index == static_cast<size_t>(-1)) return std::nullopt;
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
  return index != static_cast<size_t>(-1) && TextHasContent(ReadBody(index));
}

bool Document::BodyHasContent(const Section& s) const { return TextHasContent(BodyView(s)); }

std::optional<std::vector<std::string>> Document::SectionLines(std::string_view section) const {
  size_t index = FindIndex(section);
  if (index == static_cast<size_t>(-1)) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest = ReadBody(index);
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

void Document::MakeDeferred(const Deferred& deferred, std::string* out) const {
  deferred.text->AppendTo(deferred.item, line_ending_, out);
  if (!deferred.whole_body) *out += line_ending_;
}

std::string_view Document::DeferredBody(const Deferred& deferred) const {
  if (!deferred.made) {
    auto made = std::make_unique<std::string>();
    MakeDeferred(deferred, made.get());
    deferred.made = std::move(made);
  }
  return *deferred.made;
}

void Document::SetBody(Section* s, std::initializer_list<std::string_view> parts) {
  SetOwned(&s->body, parts);
  s->deferred = kNotDeferred;
}

void Document::SetOwned(Chunk* chunk, std::initializer_list<std::string_view> parts) {
  std::string_view kept = store_.Keep(parts);
  Discard(*chunk);
  *chunk = Chunk::Owned(kept);
}

void Document::Discard(const Chunk& chunk) {
  if (chunk.is_original()) dead_original_bytes_ += chunk.size();
}

void Document::ReleaseOriginalIfMostlyDead() {
  // Small files are not worth the copy; a large one is copied only when at
  // most a quarter of it is still shown, so the copy stays small.
  // Shared, the text stays in memory whatever this document does.
  constexpr size_t kWorthReleasing = 1024 * 1024;
  if (!original_ || original_.use_count() > 1 || original_->size() < kWorthReleasing ||
      dead_original_bytes_ * 4 < original_->size() * 3) {
    return;
  }
  Invalidate();
  for (Section& section : sections_) {
    if (section.removed) {  // never shown again; nothing may point into the released text
      section.header = Chunk();
      section.body = Chunk();
      continue;
    }
    for (Chunk* chunk : {&section.header, &section.body}) {
      if (chunk->is_original() && !chunk->empty()) {
        *chunk = Chunk::Owned(store_.Keep(chunk->View(Original())));
      }
    }
  }
  original_.reset();
  dead_original_bytes_ = 0;
}

std::string Document::Text() const {
  std::string text;
  // Room for twice the file read, so that the string seldom moves while it
  // is filled (a move holds the old and the new copy at once): a file that
  // fltsim first lays out grows by a fifth to a third. Room that is not
  // filled is only address space, never touched memory.
  text.reserve(2 * parsed_size_ + 4096);
  for (const Section& section : sections_) {
    if (section.removed) continue;
    text.append(HeaderView(section));
    if (section.deferred == kNotDeferred || deferred_[section.deferred].made) {
      text.append(BodyView(section));
    } else {
      MakeDeferred(deferred_[section.deferred], &text);
    }
  }
  return text;
}

}  // namespace fltsim::ini
