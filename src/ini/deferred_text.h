// DeferredText: the lines of sections that a Document holds by reference
// and makes only when it needs their bytes.
//
// Writing every variation of a large file anew would otherwise build the
// whole new text in memory beside the old one before the first byte reaches
// the disk. A document given a deferred section keeps only a pointer and an
// item number, and asks for the text while it is being written (or read,
// which keeps what it made).
#ifndef FLTSIM_INI_DEFERRED_TEXT_H
#define FLTSIM_INI_DEFERRED_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace fltsim::ini {

class DeferredText {
 public:
  virtual ~DeferredText() = default;

  // Appends item `item`'s lines to *out, separated by `line_ending`, with
  // none after the last. The same bytes on every call. The text must hold
  // at least one line, its last line must not be blank, and it must be
  // built from parts that cannot break or start a line as
  // Document::ReplaceSectionTextOfCheckedLines requires: the document
  // checks none of it.
  virtual void AppendTo(size_t item, std::string_view line_ending, std::string* out) const = 0;
};

}  // namespace fltsim::ini

#endif  // FLTSIM_INI_DEFERRED_TEXT_H
