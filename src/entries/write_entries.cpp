// Removing the variation sections of a file and writing the cache back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entries/entry_cache.h"
#include "entries/entry_fields.h"
#include "entries/entry_operations.h"
#include "profile/profile.h"

namespace fltsim {
namespace {

// The numbers of the file's variation sections, increasing, each once; any
// number of them, not only 0 to 99. *repeated, when given, tells whether a
// number had more than one section (names equal but for ASCII case count as
// one name).
std::vector<int> ListVariationNumbers(const profile::Edit& edit, bool* repeated = nullptr) {
  std::vector<int> numbers;
  profile::VisitSectionNames(edit, [&numbers](std::string_view name) {
    if (std::optional<int> number = ParseVariationNumber(name)) numbers.push_back(*number);
  });
  // Nearly always in order already.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  size_t listed = numbers.size();
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (repeated != nullptr) *repeated = numbers.size() != listed;
  return numbers;
}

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

// True when the file's variation sections are exactly fltsim.0 to
// fltsim.(count - 1), each named once.
bool HoldsOnlyNumbersBelow(const profile::Edit& edit, size_t count) {
  bool repeated = false;
  std::vector<int> numbers = ListVariationNumbers(edit, &repeated);
  return !repeated && numbers.size() == count &&
         (numbers.empty() || numbers.back() == static_cast<int>(count) - 1);
}

// Writes every cached entry as a section, fltsim.0 `zero` and the others in
// title order. The new file is laid out as one string: the file as it is now
// (the variation sections removed), then each section; the cache's entries
// move into it.
Status WriteNumberedFrom(profile::Edit& edit, const CachedEntry* zero) {
  FltSimEntryCache::Entries& entries = TheEntryCache().entries();
  if (zero == nullptr) return Status::Ok();
  const size_t zero_index = static_cast<size_t>(zero - entries.data());
  auto entry_of = [&](size_t number) -> CachedEntry& {
    return entries[number == 0 ? zero_index : number - 1 < zero_index ? number - 1 : number];
  };
  const std::string line_ending = profile::NewLineEnding(edit);
  // An empty section of a number written keeps its place (only sections
  // with content were removed): its text is given to it there, first.
  std::vector<bool> in_place(entries.size(), false);
  for (int number : ListVariationNumbers(edit)) {
    if (static_cast<size_t>(number) >= entries.size()) break;
    std::string text;
    entry_of(static_cast<size_t>(number)).AppendSectionText(&text, line_ending);
    if (Status written = profile::WriteSectionText(edit, VariationSectionName(number), text);
        !written.ok()) {
      return written;
    }
    in_place[static_cast<size_t>(number)] = true;
  }
  auto for_each_new = [&](auto&& visit) {
    for (size_t number = 0; number < entries.size(); ++number) {
      if (!in_place[number]) visit(static_cast<int>(number), entry_of(number));
    }
  };
  // Each section: "[name]", a line ending, its text, a line ending; one
  // line ending between two. Sized exactly, then written in place.
  size_t room = 0;
  for_each_new([&](int number, const CachedEntry& entry) {
    room += (room == 0 ? 0 : line_ending.size()) + VariationSectionName(number).size() + 2 +
            entry.SectionTextSize(line_ending) + 2 * line_ending.size();
  });
  if (room == 0) return Status::Ok();
  // Shared from the start: once the first entry's places have moved, nothing
  // may fail before every entry points into the new text.
  auto shared = std::make_shared<std::string>(profile::TextForNewSections(edit, room));
  std::string& text = *shared;
  const size_t sections_at = text.size();
  text.resize(sections_at + room);
  // Places are 32-bit: a text of 4 GiB or more leaves the entries where they are.
  const bool move = text.size() <= UINT32_MAX;
  char* out = text.data() + sections_at;
  auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  for_each_new([&](int number, CachedEntry& entry) {
    if (out != text.data() + sections_at) put(line_ending);
    put("[");
    put(VariationSectionName(number));
    put("]");
    put(line_ending);
    out = move ? entry.LayOutAndMove(out, text.data(), line_ending)
               : CachedEntry(entry).LayOutAndMove(out, text.data(), line_ending);
    put(line_ending);
  });
  if (move) for_each_new([&](int, CachedEntry& entry) { entry.set_text(shared); });
  return profile::AdoptText(edit, std::move(shared), sections_at);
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
      return Status::RefusedFile(std::string(edit.path()) + ": [" + section +
                                 "] appears more than once");
    }
  }
  return Status::Ok();
}

Status WriteVariationSections(profile::Edit& edit,
                              const std::optional<std::string>& previous_default) {
  return WriteNumberedFrom(edit, NumberZero(TheEntryCache(), previous_default));
}

Status RenumberFltSimEntries(profile::Edit& edit, const std::optional<std::string>& zero_title,
                             CacheUndo* undo) {
  // The cache is filled from the file as it is now, so a rewrite of it
  // holds the file's variations, gaps and all, and no other file's.
  if (Status stands = MakeCacheStandFor(edit, undo); !stands.ok()) return stands;
  const CachedEntry* zero = zero_title ? TheEntryCache().find(*zero_title) : nullptr;
  if (zero_title && zero == nullptr) {
    return Status::NoSuchEntry("no variation titled \"" + *zero_title + "\"");
  }
  std::optional<std::string> previous_default = DefaultVariationTitle(edit);
  if (Status removed = RemoveVariationSections(edit); !removed.ok()) return removed;
  if (zero_title) return WriteNumberedFrom(edit, zero);
  return WriteVariationSections(edit, previous_default);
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
