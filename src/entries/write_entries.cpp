// Removing the variation sections of a file and writing the cache back.
#include "entries/entry_fields.h"
#include "entries/entry_operations.h"
#include "entries/section_layout.h"
#include "entries/variation_sections.h"
#include "frame/config_file.h"
#include "frame/profile.h"

namespace fltsim {

Status DeleteAllFltSimEntries(const char* path) {
  if (Status prepared = PrepareForWriting(path); !prepared.ok()) return prepared;
  profile::Edit edit(path);
  if (!edit.status().ok()) return edit.status();
  bool repeated = false;
  for (int number : ListVariationNumbers(path, &repeated)) {
    std::string section = VariationSectionName(number);
    // Empty sections stay: they hold nothing that was loaded.
    bool removed = false;
    if (Status status = profile::RemoveSectionWithContent(path, section, &removed); !status.ok()) {
      return status;
    }
    if (!removed) continue;
    // A second section of the same name was never loaded (only the first of
    // a name is read), and the sections written next would replace it: its
    // variation would be lost. Refuse, and the file stays as it was. (Only
    // a file that names a section twice can hold one.)
    if (repeated && profile::SectionHasContent(path, section)) {
      return Status::Unsupported(std::string(path) + ": [" + section + "] appears more than once");
    }
  }
  return edit.Commit();
}

Status SaveAllFltSimEntries(const char* path, int32_t* count) {
  *count = 0;
  if (Status prepared = PrepareForWriting(path); !prepared.ok()) return prepared;
  profile::Edit edit(path);
  if (!edit.status().ok()) return edit.status();
  const FltSimEntryCache& cache = TheEntryCache();
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  int next_number = 1;
  bool default_written = false;
  for (const CachedEntry& cached : cache) {
    // Only the first default variation takes fltsim.0; a second one written
    // there would replace the first, so later ones are numbered as usual.
    std::string section;
    if (!default_written && IsDefaultVariationValue(cached.value(kVariation))) {
      section = VariationSectionName(0);
      default_written = true;
    } else {
      section = VariationSectionName(next_number++);
    }
    // No item of a cached entry holds a line break (a loaded one is part
    // of one line of the file, an added one is refused if it holds one), and
    // every line of the text starts with a key, a layout comment or a line
    // the file held in a section's body, which was no header there either.
    if (Status written = profile::WriteSectionOfCheckedLines(path, section, cached.section_text());
        !written.ok()) {
      return written;
    }
  }
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  *count = static_cast<int32_t>(cache.size());
  return Status::Ok();
}

}  // namespace fltsim
