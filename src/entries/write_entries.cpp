// Removing the variation sections of a file and writing the cache back.
#include "entries/write_entries.h"

#include <memory>
#include <string>
#include <vector>

#include "entries/cache_origin.h"
#include "entries/load_entries.h"
#include "entries/entry_fields.h"
#include "entries/entry_record.h"
#include "entries/section_layout.h"
#include "entries/variation_sections.h"
#include "profile/profile.h"

namespace fltsim {
namespace {

// The entry written as fltsim.0, by the rule of WriteVariationSections.
const CachedEntry* NumberZero(const FltSimEntryCache& cache,
                              const std::optional<std::string>& previous_default) {
  for (const CachedEntry& cached : cache) {
    if (cached.is_default()) return &cached;
  }
  if (previous_default) {
    if (const CachedEntry* kept = cache.find(*previous_default)) return kept;
  }
  return cache.empty() ? nullptr : &*cache.begin();
}

// The variations of one rewrite as the text of their sections, in number
// order: the entry written as fltsim.0, then the others in title order. They
// are laid out only when the file is written, from a snapshot of the cache
// (each entry a view of the file's text, or a few values), so that the cache
// may still change within the edit.
class VariationTexts final : public ini::DeferredText {
 public:
  VariationTexts(std::shared_ptr<const FltSimEntryCache::Entries> entries, size_t zero)
      : entries_(std::move(entries)), zero_(zero) {}

  size_t size() const { return entries_->size(); }

  void AppendTo(size_t item, std::string_view line_ending, std::string* out) const override {
    // No item of a cached entry holds a line break (a loaded one is part of
    // one line of the file, an added one is refused if it holds one), and
    // every line of the text starts with a key, a layout comment or a line
    // the file held in a section's body, which was no header there either.
    size_t index = item == 0 ? zero_ : item - 1 < zero_ ? item - 1 : item;
    (*entries_)[index].AppendSectionText(out, line_ending, &reader_);
  }

 private:
  std::shared_ptr<const FltSimEntryCache::Entries> entries_;
  size_t zero_;  // the index of fltsim.0's entry
  mutable VariationReader reader_;  // scratch space, not state
};

// True when the file's variation sections are exactly fltsim.0 to
// fltsim.(count - 1), each named once.
bool HoldsOnlyNumbersBelow(const profile::Edit& edit, size_t count) {
  bool repeated = false;
  std::vector<int> numbers = ListVariationNumbers(edit, &repeated);
  return !repeated && numbers.size() == count &&
         (numbers.empty() || numbers.back() == static_cast<int>(count) - 1);
}

}  // namespace

std::optional<std::string> DefaultVariationTitle(const profile::Edit& edit) {
  const std::string zero = VariationSectionName(0);
  if (!profile::SectionHasContent(edit, zero)) return std::nullopt;
  // A variation without a title is cached under the empty one.
  return profile::ReadString(edit, zero, "title").value_or(std::string());
}

Status RemoveVariationSections(profile::Edit& edit) {
  bool repeated = false;
  for (int number : ListVariationNumbers(edit, &repeated)) {
    std::string section = VariationSectionName(number);
    // Empty sections stay: they hold nothing that was loaded.
    bool removed = false;
    if (Status status = profile::RemoveSectionWithContent(edit, section, &removed); !status.ok()) {
      return status;
    }
    if (!removed) continue;
    // A second section of the same name was never loaded (only the first of
    // a name is read), and the sections written next would replace it: its
    // variation would be lost. Refuse, and the file stays as it was. (Only
    // a file that names a section twice can hold one.)
    if (repeated && profile::SectionHasContent(edit, section)) {
      return Status::RefusedFile(std::string(edit.path()) + ": [" + section + "] appears more than once");
    }
  }
  return Status::Ok();
}

namespace {

// fltsim.0 is `zero`, the others follow in title order.
Status WriteNumberedFrom(profile::Edit& edit, const CachedEntry* zero) {
  const FltSimEntryCache& cache = TheEntryCache();
  if (zero == nullptr) return Status::Ok();
  auto texts = std::make_shared<const VariationTexts>(
      cache.Snapshot(), static_cast<size_t>(zero - &*cache.begin()));
  for (size_t number = 0; number < texts->size(); ++number) {
    Status written = profile::WriteSectionOfDeferredText(
        edit, VariationSectionName(static_cast<int>(number)), texts, number);
    if (!written.ok()) return written;
  }
  return Status::Ok();
}

}  // namespace

Status WriteVariationSections(profile::Edit& edit,
                              const std::optional<std::string>& previous_default) {
  return WriteNumberedFrom(edit, NumberZero(TheEntryCache(), previous_default));
}

Status WriteVariationSectionsFrom(profile::Edit& edit, std::string_view zero_title) {
  return WriteNumberedFrom(edit, TheEntryCache().find(zero_title));
}

Status DeleteAllFltSimEntries(const char* path) {
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  // Where the cache stands for the file, the library wrote it last and no
  // title is shared; anywhere else the file is checked.
  bool stood_for_file = CacheStandsFor(edit);
  if (!stood_for_file) {
    if (Status refused = RefuseSharedTitles(edit); !refused.ok()) return refused;
  }
  if (Status removed = RemoveVariationSections(edit); !removed.ok()) return removed;
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  // The cache keeps standing for the file, so that an add that follows
  // writes every cached entry back.
  if (stood_for_file || TheEntryCache().empty()) TieCacheTo(edit);
  return Status::Ok();
}

Status SaveAllFltSimEntries(const char* path, int32_t* count) {
  *count = 0;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  const FltSimEntryCache& cache = TheEntryCache();
  if (Status written = WriteVariationSections(edit, DefaultVariationTitle(edit)); !written.ok()) {
    return written;
  }
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  // The file now holds the cache's variations, unless sections it held
  // beyond the written ones are left.
  if (HoldsOnlyNumbersBelow(edit, cache.size())) {
    TieCacheTo(edit);
  } else {
    UntieCacheFrom(edit);
  }
  *count = static_cast<int32_t>(cache.size());
  return Status::Ok();
}

}  // namespace fltsim
