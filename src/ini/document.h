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
// edits in a TextStore. Sections written from a DeferredText hold no text
// until it is needed: saving makes it piece by piece, so a rewrite of every
// variation never holds the new file whole. Once most of the original is
// dead (its sections removed or rewritten), the few live original chunks are
// copied into the store and the original is released, unless someone else
// shares it (shared_original()), so that a full rewrite does not hold the
// old file and the new one at the same time.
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
#include "ini/deferred_text.h"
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

  // The text as parsed, for views that must outlive the document: a body
  // that VisitFirstSections gives and that lies inside this text is the
  // section as the file held it. Null for a document parsed from nothing.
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

  // ReplaceSectionTextOfCheckedLines with the text of `text`'s item `item`
  // (deferred_text.h). A missing section is added at the end of the file
  // holding only a reference: the text is made when it is written or read.
  // The document shares `text` for as long as it may need it.
  Status ReplaceSectionWithDeferredText(std::string_view section,
                                        std::shared_ptr<const DeferredText> text, size_t item);

  // --- Saving --------------------------------------------------------------

  // The document's bytes, as one string: the file to be written. Deferred
  // sections not yet made are made into it and not kept.
  std::string Text() const;

 private:
  static constexpr size_t kNotDeferred = static_cast<size_t>(-1);

  struct Section {
    std::string name;  // as written, trimmed; empty for the text before any header
    Chunk header;      // the header line with its ending; empty for that text
    Chunk body;        // the lines after the header, up to the next header
    bool removed = false;
    size_t name_chain = 0;  // its name's chain in the index
    // An index into deferred_ when the body is a deferred text (then `body`
    // is empty), else kNotDeferred.
    size_t deferred = kNotDeferred;
  };

  // The body of a deferred section: its text's item, then the line ending
  // (or, for a line edit, the item alone: the whole body, line endings
  // included). Made once when first read (not when written), and kept for
  // later reads.
  struct Deferred {
    const DeferredText* text = nullptr;
    size_t item = 0;
    mutable std::unique_ptr<std::string> made;  // null until made
    bool whole_body = false;
  };

  // Bodies of the original text with one line replaced, made only when the
  // document is written or the section read again: a value set in every
  // section of a large file copies no body, and the original stays whole
  // instead of living on beside copies of most of it. (editor.cpp)
  class LineEdits;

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
  std::string_view BodyView(const Section& s) const {
    return s.deferred == kNotDeferred ? s.body.View(Original()) : DeferredBody(deferred_[s.deferred]);
  }
  std::string_view DeferredBody(const Deferred& deferred) const;
  // Appends a deferred body as written: its text, then the line ending if
  // the document adds one.
  void MakeDeferred(const Deferred& deferred, std::string* out) const;
  // Sets the value of key line [line_offset, line_offset + line_size) of
  // the untouched section `s` by a line edit; false, changing nothing, when
  // the original is too large to be edited that way.
  bool EditLineInPlace(Section* s, size_t line_offset, size_t line_size, std::string new_line);
  // Gives the section's body the concatenation of `parts` as text of its
  // own; a deferred section stops being one.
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
  // Counts the original bytes of a chunk that no longer shows them.
  void Discard(const Chunk& chunk);
  // Releases the original text once most of it is dead (see the top).
  void ReleaseOriginalIfMostlyDead();

  std::shared_ptr<const std::string> original_;
  size_t parsed_size_ = 0;  // of the text parsed, even once original_ is released
  std::string line_ending_ = "\r\n";
  std::vector<Section> sections_;  // sections_[0]: the text before the first header
  SectionIndex index_;  // each name's sections, in file order
  TextStore store_;
  std::vector<Deferred> deferred_;
  // The texts deferred_ refers to, each once.
  std::vector<std::shared_ptr<const DeferredText>> deferred_texts_;
  std::shared_ptr<LineEdits> line_edits_;  // made by the first line edit
  size_t dead_original_bytes_ = 0;
  mutable KeyMemo memo_;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_DOCUMENT_H
