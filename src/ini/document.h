// Document: one INI file held in memory for reading and byte-preserving edits.
//
// The file is kept as its text, as read, and a list of sections, each a
// header line and a body (all lines up to the next header) in that text. An
// edit gives a section text of its own in place of part of it; saving writes
// the pieces back in order, so every byte no edit touched is written as it
// was read: comments, blank lines, spacing, the case of names, line endings,
// a missing final line break.
//
// Lookups follow the platform's rules (line_rules.h): names match without
// regard to ASCII case, and the first matching section, then the first
// matching key in it, is the one read or changed. Duplicates are never
// merged. Sections are found through a hash index (section_index.h), so no
// lookup walks the file.
//
// Not thread-safe; a Document belongs to one edit of one file.
#ifndef FLTSIM_INI_DOCUMENT_H
#define FLTSIM_INI_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "ini/line_rules.h"
#include "ini/section_index.h"

namespace fltsim::ini {

class Document {
 public:
  // Parses any bytes (an INI file has no syntax error); text before the
  // first header belongs to no section and is kept as it is. The text may
  // be shared: views of it stay valid as long as their holders keep it.
  static Document Parse(std::string text);
  static Document Parse(std::shared_ptr<const std::string> text);

  Document() = default;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // --- Reading -------------------------------------------------------------
  // In every read, the empty section name is the text before the first
  // header (a byte-order mark at its start left out).

  // The value of `key` in `section`, trimmed, ended at a NUL and with one
  // pair of matching quotes removed; empty for a key line without "=";
  // nullopt when the section or the key is missing. The names asked for are
  // trimmed first.
  std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;

  // True when the section exists and holds a line that is neither blank nor
  // a comment. The name is taken as given, as the platform's section
  // functions take it: " fltsim.0" finds no section.
  bool HasContent(std::string_view section) const;

  // The lines of the section's body exactly as written, without their line
  // endings; nullopt when the section is missing. The name is taken as given.
  std::optional<std::vector<std::string>> SectionLines(std::string_view section) const;

  // Calls `visit(name, body)` for each section in file order, the name as
  // written and the body exactly as written, line endings included; a name
  // held more than once only for its first section. The views stay valid
  // until the next edit; a body no edit touched is a view of text().
  template <typename Visit>
  void VisitFirstSections(Visit&& visit) const {
    for (size_t i = 1; i < sections_.size(); ++i) {
      const Section& s = sections_[i];
      if (s.removed || !index_.IsFirst(i, s.name_chain)) continue;
      visit(std::string_view(s.name), BodyView(s));
    }
  }

  // The names of all sections in file order, as written, duplicates included
  // (Visit...: with no copy).
  std::vector<std::string> SectionNames() const;
  template <typename Visit>
  void VisitSectionNames(Visit&& visit) const {
    for (size_t i = 1; i < sections_.size(); ++i) {
      if (!sections_[i].removed) visit(std::string_view(sections_[i].name));
    }
  }

  // The line ending new lines get: the file's first one, CR LF if it has none.
  std::string_view line_ending() const { return line_ending_; }

  // The text as parsed, shared. Never null.
  const std::shared_ptr<const std::string>& text() const { return text_; }

  // Whether an edit changed the document since it was parsed: if not,
  // Text() is text().
  bool edited() const { return edited_; }

  // --- Editing -------------------------------------------------------------
  // Each edit validates first and changes nothing when it refuses.

  // Sets the value of `key`, keeping the line's key spelling, its spacing and
  // its quotes. A missing key is added after the section's last non-blank
  // line; a missing section is added at the end of the file.
  Status SetValue(std::string_view section, std::string_view key, std::string_view value);

  // Removes the first matching section: its header and every line up to the
  // next header. Returns false when there was none.
  bool RemoveSection(std::string_view section);
  // The same only when that section has content (HasContent).
  bool RemoveSectionWithContent(std::string_view section);

  // Replaces the body of the first matching section with `lines`, keeping its
  // header and the blank lines that separate it from the next section; adds
  // the section at the end of the file when it is missing.
  Status ReplaceSection(std::string_view section, const std::vector<std::string_view>& lines);

  // ReplaceSection with the lines given as one text, separated by the
  // file's line ending (an empty text: no lines), kept as it is. The caller
  // builds the text from parts that cannot break or start a line: a line
  // ending only between lines, no line a header. Only the name is checked.
  Status ReplaceSectionTextOfCheckedLines(std::string_view section, std::string_view text);

  // --- Saving --------------------------------------------------------------

  // The document's bytes, as one string: the file to be written, with room
  // for `room` bytes more.
  std::string Text(size_t room = 0) const;

  // Text() ended as a section added at the end of the file is placed: a line
  // ending after the last line, then a blank line unless the text ends in
  // one (nothing for an empty text, or one that is only a byte-order mark).
  std::string TextForNewSections(size_t room) const;

 private:
  // A section's bytes are the text's [begin, end), the first `header_size`
  // of them its header line, unless an edit changed them: then its part
  // [cut, resume) is replaced by `own` (made whole, every byte its own:
  // cut == begin and resume == end; a value set in place: the line).
  struct Change {
    size_t cut = 0;
    size_t resume = 0;
    std::string own;
  };
  struct Section {
    std::string name;  // as written, trimmed; empty for the text before any header
    size_t begin = 0;
    size_t end = 0;
    size_t header_size = 0;
    std::unique_ptr<Change> change;  // none while untouched: most sections
    uint32_t name_chain = 0;         // its name's chain in the index
    bool removed = false;
  };

  // The section a read of `name` finds (or kNone), and its body as reads see it.
  size_t FindIndex(std::string_view name) const;
  std::string_view ReadBody(size_t index) const;
  bool BodyHasContent(size_t index) const;
  auto NameOf() const {
    return [this](size_t index) -> std::string_view { return sections_[index].name; };
  }
  // The section's bytes, made whole first when an edit split them.
  std::string_view Whole(const Section& s) const;
  std::string_view HeaderView(const Section& s) const { return Whole(s).substr(0, s.header_size); }
  std::string_view BodyView(const Section& s) const { return Whole(s).substr(s.header_size); }
  size_t SizeOf(const Section& s) const;
  void AppendSection(const Section& s, std::string* out) const;

  void Invalidate() {
    memo_.section = SectionIndex::kNone;
    edited_ = true;
  }
  void ReplaceInBody(Section* s, size_t from, size_t to, std::string_view text);
  // Makes the section's bytes `parts` joined, the first `header_size` of
  // them its header (the parts may be views of its old bytes).
  void SetWhole(Section* s, size_t header_size, std::initializer_list<std::string_view> parts);
  bool MarkRemoved(size_t index);  // false for kNone
  void AppendNewSection(std::string_view name, std::string_view body, std::string_view body_ending);
  // Ends the last live section with a line ending; true when its last line
  // is blank (or the document holds nothing, or only a byte-order mark).
  bool EndLastLine();
  // Gives the section the body `text` then `final_ending` (the lines, in the
  // file's line ending, and the last one's ending), by the rules of
  // ReplaceSection.
  Status ReplaceBody(std::string_view section, std::string_view text,
                     std::string_view final_ending);

  // The keys of the section read last, and the name it was asked by, so
  // that reading a whole record finds and parses its section once.
  struct KeyMemo {
    size_t section = SectionIndex::kNone;
    std::string asked_name;
    std::vector<std::pair<std::string_view, std::string_view>> keys;
  };

  std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
  std::string line_ending_ = "\r\n";
  // sections_[0]: the text before the first header. Mutable: a read may
  // make a split section whole.
  mutable std::vector<Section> sections_;
  SectionIndex index_;  // each name's sections, in file order
  bool edited_ = false;
  mutable KeyMemo memo_;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_DOCUMENT_H
