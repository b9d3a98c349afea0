/*
 * Brings layout.json's entries for the touched files up to date, then recomputes the total in
 * manifest.json. Hold locks, reads and parses one file into a HeldJson, whose text and value
 * describe the same bytes. EntriesOf checks the entries, and UpdateLayout walks them beside the
 * raw JSON items by index. DumpLike has to make the new layout text before the total is computed,
 * because the total counts that text's length. Both files are held and parsed before the first
 * write, and layout.json is written before manifest.json.
 */
#include "package/layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "ini/line_rules.h"
#include "platform/file_system.h"

namespace fltsim::package {
namespace {

// Ordered: members keep the order the generator wrote them in.
using Json = nlohmann::ordered_json;

constexpr char kTotalSizeKey[] = "total_package_size";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A JSON file held for the length of its update.
struct HeldJson {
  platform::FileLock lock;
  std::string path;
  // The bytes as read. The parsed value loses indent, line ends and byte order mark, so DumpLike
  // and FindTotalSize work from this.
  std::string text;
  Json value;
};

// Parses without exceptions: a syntax error gives a discarded value, which is refused just as a
// valid array or number is.
Status ParseObject(const std::string& path, std::string_view text, Json* value) {
  *value = Json::parse(text, nullptr, false);
  if (value->is_discarded() || !value->is_object()) {
    return Status::RefusedFile(path + ": not valid JSON (an object); nothing was written to it");
  }
  return Status::Ok();
}

// Each step runs only if the one before it succeeded, and the first failure is returned. The lock
// lives in `held`, so it lasts beyond this call, until the caller's HeldJson goes.
Status Hold(const std::string& path, HeldJson* held) {
  held->path = path;
  platform::FileLock& lock = held->lock;
  Status read =
      lock.Acquire(path.c_str(), platform::FileLock::Check::kNone, platform::FileLock::Then::kRead);
  if (read.ok()) read = lock.Recover(platform::FileLock::Use::kWrite);
  if (read.ok()) read = lock.Read(&held->text);
  if (!read.ok()) return read;
  return ParseObject(path, held->text, &held->value);
}

// Needs a `held` that Hold has filled: the replacement is given the read state of the lock the old
// text was read through.
Status Write(const HeldJson& held, const std::string& text) {
  return platform::ReplaceFileContents(held.path.c_str(), text, &held.lock.read_state());
}

// Entries come out in the list's order, one per item, so index i in both is the same file. After a
// failure `entries` still holds those read before the bad item.
Status EntriesOf(const Json& layout, const std::string& path, std::vector<LayoutEntry>* entries) {
  entries->clear();
  auto content = layout.find("content");
  if (content == layout.end() || !content->is_array()) {
    return Status::RefusedFile(path + ": no \"content\" list; nothing was written to it");
  }
  for (const Json& item : *content) {
    // find() gives end() for an item that is not an object.
    auto member = item.find("path");
    auto size = item.find("size");
    auto date = item.find("date");
    // The parser stores a whole number from 0 up as unsigned, so a negative or fractional size or
    // date is refused here and the conversions below lose nothing.
    if (member == item.end() || !member->is_string() || size == item.end() ||
        !size->is_number_unsigned() || date == item.end() || !date->is_number_unsigned()) {
      std::string shown = item.dump();
      // 77 bytes and the three dots make 80 at most.
      if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
      return Status::RefusedFile(path + ": an entry of \"content\" is not {\"path\", \"size\", " +
                                 "\"date\"}: " + shown + "; nothing was written to it");
    }
    entries->push_back({member->get<std::string>(), size->get<uint64_t>(), date->get<uint64_t>()});
  }
  return Status::Ok();
}

// `value` laid out as `old` is: the indent of its second line (4 when that
// line has none; on one line when `old` is), its line ends, final line end
// and byte order mark. Non-ASCII text stays UTF-8, never escaped; a name
// that is not UTF-8 throws rather than be written wrong.
std::string DumpLike(const Json& value, std::string_view old) {
  int indent = 4;
  char indent_char = ' ';
  size_t end = old.find_last_not_of(" \t\r\n");
  size_t newline = old.find('\n');
  // Only a line break before the last visible character counts, so "{}\n" stays on one line and
  // still gets its final line end below.
  if (newline == std::string_view::npos || end == std::string_view::npos || newline > end) {
    indent = -1;
  } else if (size_t start = newline + 1,
             blank = std::min(old.find_first_not_of(" \t", start), old.size());
             blank > start) {
    indent_char = old[start];
    indent = static_cast<int>(blank - start);
  }
  std::string text = value.dump(indent, indent_char, false, Json::error_handler_t::strict);
  bool crlf = old.find("\r\n") != std::string_view::npos;
  if (crlf) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    // The dump escapes line breaks inside strings, so each '\n' met here is a line end.
    for (char c : text) {
      if (c == '\n') converted += '\r';
      converted += c;
    }
    text = std::move(converted);
  }
  if (end != std::string_view::npos && end + 1 < old.size()) text += crlf ? "\r\n" : "\n";
  if (old.starts_with(kByteOrderMark)) text.insert(0, kByteOrderMark);
  return text;
}

// Where the value of total_package_size stands in the manifest's text
// (inside its quotes), so that only its digits are replaced; false when the
// manifest has no such string.
bool FindTotalSize(const HeldJson& manifest, size_t* begin, size_t* end) {
  // The parsed value tells whether the top-level member exists and is a string; the search below
  // only finds its place in the text.
  auto member = manifest.value.find(kTotalSizeKey);
  if (member == manifest.value.end() || !member->is_string()) return false;
  const std::string& text = manifest.text;
  const std::string key = std::string("\"") + kTotalSizeKey + "\"";
  // The key's text may also occur as a value. An occurrence not followed by a colon and an opening
  // quote is passed over.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t i = text.find_first_not_of(" \t\r\n", at + key.size());
    if (i == std::string::npos || text[i] != ':') continue;
    i = text.find_first_not_of(" \t\r\n", i + 1);
    if (i == std::string::npos || text[i] != '"') continue;
    size_t close = text.find('"', i + 1);
    if (close == std::string::npos) return false;
    *begin = i + 1;
    *end = close;
    return true;
  }
  return false;
}

}  // namespace

std::string LayoutKey(std::string_view path) { return ini::FoldName(path); }

// Takes a single name, not a path. "A.cfg.BAK" and "a.cfg.bak.2" match, "a.bakery" does not; the
// ".fltsim-" marker counts only in a name that starts with a dot.
bool IsSideFileName(std::string_view name) {
  std::string folded = ini::FoldName(name);
  if (folded.starts_with(".") && folded.find(".fltsim-") != std::string::npos) return true;
  return folded.ends_with(".bak") || folded.find(".bak.") != std::string::npos;
}

// The names compared with must be in folded form themselves, or no name would ever match them.
bool IsTopExclusion(std::string_view name) {
  std::string folded = ini::FoldName(name);
  return folded == kLayoutName || folded == kManifestName || folded == "_cvt_";
}

// Works on text already read, without a lock, through the same checks as UpdateLayout.
Status ParseLayoutEntries(std::string_view text, const std::string& shown,
                          std::vector<LayoutEntry>* entries) {
  Json value;
  if (Status parsed = ParseObject(shown, text, &value); !parsed.ok()) return parsed;
  return EntriesOf(value, shown, entries);
}

// The keys of `on_disk` and the strings in `touched` must both come from LayoutKey, or the lookups
// miss. `changes` is cleared first, and may hold lines even when a failure is returned.
Status UpdateLayout(const PackageFiles& files, const std::map<std::string, LayoutEntry>& on_disk,
                    const std::vector<std::string>& touched, bool dry_run, LayoutChanges* changes,
                    bool keep_near_dates) {
  std::vector<std::string>& lines = changes->lines;
  lines.clear();
  HeldJson layout;
  if (Status held = Hold(files.layout, &layout); !held.ok()) return held;
  std::vector<LayoutEntry> entries;
  if (Status parsed = EntriesOf(layout.value, layout.path, &entries); !parsed.ok()) return parsed;
  const std::set<std::string> wanted(touched.begin(), touched.end());

  Json content = Json::array();
  // Keys that have an entry in the new list, used to drop repeated entries and to find the files
  // still to be added.
  std::set<std::string> listed;
  uint64_t listed_bytes = 0;
  const Json& old_content = layout.value["content"];
  for (size_t i = 0; i < entries.size(); ++i) {
    const LayoutEntry& entry = entries[i];
    std::string key = LayoutKey(entry.path);
    Json item = old_content[i];
    // An untouched entry is copied whole, and its listed size goes into the total without a look
    // at the disk.
    if (wanted.count(key) == 0) {
      listed.insert(key);
      listed_bytes += entry.size;
      content.push_back(std::move(item));
      continue;
    }
    auto found = on_disk.find(key);
    // Of several entries for one touched key the first stays and the later ones are removed. The
    // insert runs only for a file that was found, so a missing one is not marked as listed.
    if (found == on_disk.end() || !listed.insert(key).second) {
      lines.push_back("removed " + entry.path);
      continue;
    }
    LayoutEntry now = found->second;
    constexpr uint64_t kTwoSeconds = 20000000;  // FILETIME ticks
    // Taking the smaller from the larger keeps the unsigned difference from wrapping. With equal
    // sizes, dates 15000000 ticks (1.5 s) apart keep the listed one.
    uint64_t apart = now.date > entry.date ? now.date - entry.date : entry.date - now.date;
    if (keep_near_dates && now.size == entry.size && apart <= kTwoSeconds) now.date = entry.date;
    if (now.path != entry.path || now.size != entry.size || now.date != entry.date) {
      lines.push_back("updated " + now.path);
      if (now.size != entry.size) {
        lines.back() +=
            " (size " + std::to_string(entry.size) + " -> " + std::to_string(now.size) + ")";
      }
      // Assigning to members already there keeps their order and whatever else the item holds.
      item["path"] = now.path;
      item["size"] = now.size;
      item["date"] = now.date;
    }
    listed_bytes += now.size;
    content.push_back(std::move(item));
  }
  std::vector<const LayoutEntry*> added;
  // Going through the set adds a key repeated in `touched` once. The pointers stay good because
  // `on_disk` does not change during the call.
  for (const std::string& key : wanted) {
    auto found = on_disk.find(key);
    if (found != on_disk.end() && listed.count(key) == 0) added.push_back(&found->second);
  }
  std::sort(added.begin(), added.end(),
            [](const LayoutEntry* a, const LayoutEntry* b) { return a->path < b->path; });
  for (const LayoutEntry* entry : added) {
    lines.push_back("added " + entry->path);
    content.push_back(Json{{"path", entry->path}, {"size", entry->size}, {"date", entry->date}});
    listed_bytes += entry->size;
  }

  std::string new_layout = layout.text;
  // Without a changed entry the old text is kept byte for byte, rather than dumped again.
  if (!lines.empty()) {
    Json value = layout.value;
    value["content"] = std::move(content);
    try {
      new_layout = DumpLike(value, layout.text);
    } catch (const Json::exception& failure) {
      return Status::Invalid(layout.path + ": cannot be written (" + failure.what() +
                             "); nothing was written to it");
    }
  }

  HeldJson manifest;
  if (Status held = Hold(files.manifest, &manifest); !held.ok()) return held;
  size_t begin = 0;
  size_t end = 0;
  std::string new_manifest = manifest.text;
  if (FindTotalSize(manifest, &begin, &end)) {
    // The manifest counts its own size, so the total has a fixed width of 20 digits and cannot
    // alter the sum. A 500-byte manifest with a 3-digit total counts as 500 - 3 + 20 = 517.
    size_t manifest_size = manifest.text.size() - (end - begin) + 20;
    std::string total = std::to_string(listed_bytes + new_layout.size() + manifest_size);
    total.insert(0, 20 - total.size(), '0');  // a uint64_t has at most 20 digits
    std::string old_total = manifest.text.substr(begin, end - begin);
    // Compared as text, so an equal number without the leading zeros is still rewritten.
    if (total != old_total) {
      lines.push_back(std::string(kTotalSizeKey) + " " + old_total + " -> " + total);
      new_manifest.replace(begin, end - begin, total);
    }
  }
  // Comes after both files were held and parsed, so a dry run reports the same refusals as a real
  // one.
  if (dry_run) return Status::Ok();
  if (new_layout != layout.text) {
    if (Status written = Write(layout, new_layout); !written.ok()) return written;
  }
  if (new_manifest != manifest.text) return Write(manifest, new_manifest);
  return Status::Ok();
}

}  // namespace fltsim::package
