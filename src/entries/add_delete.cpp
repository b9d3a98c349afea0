// Adding, replacing and deleting one variation by title.
#include "entries/entry_cache.h"
#include "entries/entry_fields.h"
#include "entries/entry_operations.h"
#include "ini/line_rules.h"
#include "profile/profile.h"

namespace fltsim {
namespace {

// Rewrites the file's variation sections from the cache, within the open
// edit. The file's own fltsim.0 keeps that number where it can.
Status RewriteVariations(profile::Edit& edit, const std::optional<std::string>& previous_default) {
  if (Status removed = RemoveVariationSections(edit); !removed.ok()) return removed;
  return WriteVariationSections(edit, previous_default);
}

// Every field becomes one line: a line break would smuggle further keys or
// whole sections into the file. And the title is read back trimmed and
// unquoted, so one that is not would never be found again by that title:
// it would sit in the file beside the title it reads as.
Status CheckStorable(const FltSimEntry& entry) {
  for (const EntryField& field : kEntryFields) {
    if ((entry.*field.member).find_first_of("\r\n") != std::string::npos) {
      return Status::Invalid(std::string(field.key) + " holds a line break");
    }
  }
  std::string_view title = entry.title;
  std::string_view trimmed = ini::TrimBlanks(title);
  if (trimmed != title) {
    return Status::Invalid("the title \"" + entry.title +
                           "\" begins or ends with a blank, which reading drops: it would read "
                           "back as \"" +
                           std::string(trimmed) + "\"");
  }
  if (ini::Unquote(title) != title) {
    return Status::Invalid("the title " + entry.title +
                           " is enclosed in quotes, which reading drops: give it without them");
  }
  return Status::Ok();
}

// The end of a call that changed the cache and the file: the file is
// written, and the cache, which now stands for it, is kept.
Status Finish(profile::Edit& edit, CacheUndo* undo) {
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  TieCacheTo(edit);
  undo->Keep();
  return Status::Ok();
}

}  // namespace

Status AddFltSimEntry(profile::Edit& edit, const FltSimEntry& entry, CacheUndo* undo) {
  if (Status storable = CheckStorable(entry); !storable.ok()) return storable;
  FltSimEntryCache& cache = TheEntryCache();
  if (Status stands = MakeCacheStandFor(edit, undo); !stands.ok()) return stands;
  std::optional<std::string> previous_default = DefaultVariationTitle(edit);
  if (CachedEntry* cached = cache.find(entry.title)) {
    cached->set_entry(entry);  // its other lines stay
  } else {
    cache.put(CachedEntry(entry));
  }
  return RewriteVariations(edit, previous_default);
}

Status AddWholeFltSimEntry(profile::Edit& edit, const CachedEntry& entry, CacheUndo* undo) {
  if (Status storable = CheckStorable(entry.entry()); !storable.ok()) return storable;
  // The rewrite lays these lines out unchecked (CachedEntry::LayOutAndMove).
  for (std::string_view line : entry.other_lines()) {
    if (ini::HasLineBreak(line))
      return Status::Invalid("a line of the variation holds a line break");
    std::string_view header;
    if (ini::ParseHeader(line, &header)) {
      return Status::Invalid("the line \"" + std::string(line) +
                             "\" would read as a section header");
    }
  }
  FltSimEntryCache& cache = TheEntryCache();
  if (Status stands = MakeCacheStandFor(edit, undo); !stands.ok()) return stands;
  std::optional<std::string> previous_default = DefaultVariationTitle(edit);
  cache.put(entry);
  return RewriteVariations(edit, previous_default);
}

Status AddFltSimEntry(const char* path, const FltSimEntry& entry) {
  if (Status storable = CheckStorable(entry); !storable.ok()) return storable;
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  CacheUndo undo(TheEntryCache(), entry.title);
  if (Status added = AddFltSimEntry(edit, entry, &undo); !added.ok()) return added;
  return Finish(edit, &undo);
}

Status DeleteFltSimEntry(profile::Edit& edit, const std::string& title, CacheUndo* undo) {
  FltSimEntryCache& cache = TheEntryCache();
  if (Status stands = MakeCacheStandFor(edit, undo); !stands.ok()) return stands;
  if (cache.find(title) == nullptr) {
    // The cache stays filled from the file, as loading left it.
    TieCacheTo(edit);
    undo->Keep();
    return Status::NoSuchEntry("no variation titled \"" + title + "\"");
  }
  std::optional<std::string> previous_default = DefaultVariationTitle(edit);
  cache.erase(title);
  return RewriteVariations(edit, previous_default);
}

Status DeleteFltSimEntry(const char* path, const std::string& title) {
  profile::Edit edit(path, profile::Checks::kWritable);
  if (!edit.status().ok()) return edit.status();
  CacheUndo undo(TheEntryCache(), title);
  if (Status deleted = DeleteFltSimEntry(edit, title, &undo); !deleted.ok()) return deleted;
  return Finish(edit, &undo);
}

}  // namespace fltsim
