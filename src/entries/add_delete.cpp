// Adding, replacing and deleting one variation by title.
#include "entries/cache_undo.h"
#include "entries/entry_fields.h"
#include "entries/entry_operations.h"
#include "frame/config_file.h"
#include "frame/profile.h"

namespace fltsim {
namespace {

// Rewrites the file's variation sections from the cache, within the open edit.
Status RewriteVariations(const char* path) {
  if (Status removed = DeleteAllFltSimEntries(path); !removed.ok()) return removed;
  int32_t count = 0;
  return SaveAllFltSimEntries(path, &count);
}

// Fills an empty cache from the file, as the first add or delete does.
Status LoadIfEmpty(const char* path) {
  if (!TheEntryCache().empty()) return Status::Ok();
  int32_t count = 0;
  return LoadAllFltSimEntries(path, &count);
}

}  // namespace

Status AddFltSimEntry(const char* path, const FltSimEntry& entry) {
  // Every field becomes one line: a line break would smuggle further keys or
  // whole sections into the file.
  for (const EntryField& field : kEntryFields) {
    if ((entry.*field.member).find_first_of("\r\n") != std::string::npos) {
      return Status::Invalid(std::string(field.key) + " holds a line break");
    }
  }
  if (Status prepared = PrepareForWriting(path); !prepared.ok()) return prepared;
  profile::Edit edit(path);
  if (!edit.status().ok()) return edit.status();
  FltSimEntryCache& cache = TheEntryCache();
  CacheUndo undo(cache, entry.title);

  if (Status loaded = LoadIfEmpty(path); !loaded.ok()) return loaded;
  if (cache.find(entry.title) != nullptr) {
    cache.assign(entry.title, entry);
  } else {
    cache.insertIfAbsent(CachedEntry(entry));
  }
  if (Status rewritten = RewriteVariations(path); !rewritten.ok()) return rewritten;
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  undo.Keep();
  return Status::Ok();
}

Status DeleteFltSimEntry(const char* path, const std::string& title) {
  if (Status prepared = PrepareForWriting(path); !prepared.ok()) return prepared;
  profile::Edit edit(path);
  if (!edit.status().ok()) return edit.status();
  FltSimEntryCache& cache = TheEntryCache();
  CacheUndo undo(cache, title);

  if (Status loaded = LoadIfEmpty(path); !loaded.ok()) return loaded;
  if (cache.find(title) == nullptr) {
    undo.Keep();  // the cache stays filled from the file, as loading left it
    return Status::NotFound("no variation titled \"" + title + "\"");
  }
  cache.erase(title);
  if (Status rewritten = RewriteVariations(path); !rewritten.ok()) return rewritten;
  if (Status committed = edit.Commit(); !committed.ok()) return committed;
  undo.Keep();
  return Status::Ok();
}

}  // namespace fltsim
