// Document: one INI file held in memory for reading and byte-preserving edits.
//
// The file is kept as a list of sections, each a header line and a body (all
// lines up to the next header), both referring to the original bytes until
// an edit replaces them. Saving writes the pieces back in order, so every byte
// that no edit touched is written as it was read: comments, blank lines,
// spacing, the case of names, line endings, a missing final line break.
//
// Lookups follow the platform's rules (line_rules.h): names match without
// regard to ASCII case, and the first matching section, then the first
// matching key inside it, is the one read or changed. Duplicates are never
// merged. Sections are found through a hash index (section_index.h), so no
// lookup walks the file.
//
// Memory: the original text, one small record per section, and the text of
// edits in a TextStore.
//
// Not thread-safe; a Document belongs to one edit of one file.
#ifndef FLTSIM_INI_DOCUMENT_H
#define FLTSIM_INI_DOCUMENT_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "ini/chunk.h"
#include "ini/line_rules.h"
#include "ini/section_index.h"
#include "ini/text_store.h"

namespace fltsim::ini {

class Document {
 public:
  // Parses any bytes; there is no syntax error in an INI file. Text before
  // the first header belongs to no section and is kept as it is.
  static Document Parse(std::string text);

  Document() = default;
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // --- Reading -------------------------------------------------------------

  // The value of `key` in `section`, trimmed, ended at a NUL and with one
  // pair of matching quotes removed; empty for a key line without "=";
  // nullopt when the section or the key is missing. The names asked for are
  // trimmed first. In every read, the empty section name is the text before
  // the first header (a byte-order mark at its start left out).
  std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;

  // True when the section exists and holds a line that is neither blank nor
  // a comment. The name is taken as given, as the platform's section
  // functions take it: " fltsim.0" finds no section.
  bool HasContent(std::string_view section) const;

  // The lines of the section's body exactly as written, without their line
  // endings; nullopt when the section is missing. The name is taken as
  // given, as by HasContent.
  std::optional<std::vector<std::string>> SectionLines(std::string_view section) const;

  // Calls `visit(name, body)` for each section in file order, the name as
  // written and the body exactly as written, line endings included; a name
  // held more than once only for its first section. The views stay valid
  // until the next edit.
  template <typename Visit>
  void VisitFirstSections(Visit&& visit) const {
    for (size_t i = 1; i < sections_.size(); ++i) {
      const Section& s = sections_[i];
      if (s.removed || !index_.IsFirst(i, s.name_chain)) continue;
      visit(std::string_view(s.name), BodyView(s));
    }
  }

  // The names of all sections in file order, as written, duplicates included.
  std::vector<std::string> SectionNames() const;

  // The line ending new lines get: the file's first one, CR LF if it has none.
  std::string_view line_ending() const { return line_ending_; }

  // The text as parsed: the document's bytes until an edit changes them.
  // Null for a document parsed from nothing.
  const std::shared_ptr<const std::string>& shared_original() const { return original_; }

  // --- Editing -------------------------------------------------------------
  // Each edit validates first and changes nothing when it refuses.

  // Sets the value of `key`, keeping the line's key spelling, its spacing and
  // its quotes. A missing key is added after the section's last non-blank
  // line; a missing section is added at the end of the file.
  Status SetValue(std::string_view section, std::string_view key, std::string_view value);

  // Removes the first matching section: its header and every line up to the
  // next header. Returns false when there was none.
  bool RemoveSection(std::string_view section);

  // Removes the first matching section when it has content (HasContent);
  // returns whether it did. Empty sections stay.
  bool RemoveSectionWithContent(std::string_view section);

  // Replaces the body of the first matching section with `lines`, keeping its
  // header and the blank lines that separate it from the next section; adds
  // the section at the end of the file when it is missing.
  Status ReplaceSection(std::string_view section, const std::vector<std::string_view>& lines);

  // ReplaceSection with the lines given as one text, separated by the
  // file's line ending (line_ending(); an empty text: no lines), kept as it
  // is. The caller builds the text from parts that cannot break or start a
  // line: a line ending only between lines, no line a header. Writing every
  // variation of a file builds its text that way; only the section's name
  // is checked.
  Status ReplaceSectionTextOfCheckedLines(std::string_view section, std::string_view text);

  // --- Saving --------------------------------------------------------------

  // The document's bytes, as one string: the file to be written.
  std::string Text() const;

 private:
  struct Section {
    std::string name;  // as written, trimmed; empty for the text before any header
    Chunk header;      // the header line with its ending; empty for that text
    Chunk body;        // the lines after the header, up to the next header
    bool removed = false;
    size_t name_chain = 0;  // its name's chain in the index
  };

  // The keys of one section in order, kept for the section read last so that
  // reading a whole record parses its section once, and finds it once: the
  // name it was asked by is kept too.
  struct KeyMemo {
    size_t section = static_cast<size_t>(-1);
    std::string asked_name;
    std::vector<std::pair<std::string_view, std::string_view>> keys;
  };

  // The section a read of `name` finds, or -1.
  size_t FindIndex(std::string_view name) const;
  // The body of section `index` as reads see it.
  std::string_view ReadBody(size_t index) const;
  // A section's name, for the index to compare.
  auto NameOf() const {
    return [this](size_t index) -> std::string_view { return sections_[index].name; };
  }
  std::string_view Original() const {
    return original_ ? std::string_view(*original_) : std::string_view();
  }
  std::string_view HeaderView(const Section& s) const { return s.header.View(Original()); }
  std::string_view BodyView(const Section& s) const { return s.body.View(Original()); }
  // Gives the section's body the concatenation of `parts` as text of its
  // own.
  void SetBody(Section* s, std::initializer_list<std::string_view> parts);
  void AddToIndex(size_t index);
  // Drops the removed sections from sections_ (renumbering the others) and
  // indexes the rest again.
  void DropRemovedSections();
  bool BodyHasContent(const Section& s) const;
  void MarkRemoved(size_t index);
  void Invalidate() { memo_.section = static_cast<size_t>(-1); }
  // Adds section `name` (whose FoldedNameHash is `hash`) at the end of the
  // file, with `body` then `body_ending` as its body; returns its index.
  size_t AppendSection(std::string_view name, size_t hash, std::string_view body,
                       std::string_view body_ending);
  void EndLastLine(bool* ends_with_blank_line);
  // Gives the section the body `text` then `final_ending` (the lines, in the
  // file's line ending, and the last one's ending), by the rules of
  // ReplaceSection. The text is copied once, into the store.
  Status ReplaceBody(std::string_view section, std::string_view text,
                     std::string_view final_ending);
  // Gives `chunk` the concatenation of `parts` as text of its own. The parts
  // may be views of the chunk's old text.
  void SetOwned(Chunk* chunk, std::initializer_list<std::string_view> parts);

  std::shared_ptr<const std::string> original_;
  std::string line_ending_ = "\r\n";
  std::vector<Section> sections_;  // sections_[0]: the text before the first header
  SectionIndex index_;  // each name's sections, in file order
  TextStore store_;
  mutable KeyMemo memo_;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_DOCUMENT_H
