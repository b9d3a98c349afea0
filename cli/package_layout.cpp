#include "package_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>

#include "core_api/file_services.h"
#include "core_api/reading_rules.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;
// Ordered: members keep the order the generator wrote them in.
using Json = nlohmann::ordered_json;

constexpr char kLayoutName[] = "layout.json";
constexpr char kManifestName[] = "manifest.json";
constexpr char kTotalSizeKey[] = "total_package_size";

std::string Utf8(const fs::path& path) { return Utf8Of(path); }

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool IsPackageRoot(const fs::path& folder) {
  return IsFile(folder / kLayoutName) && IsFile(folder / kManifestName);
}

// Names the package itself keeps out of its content, at its top.
bool IsRootExclusion(const std::string& folded_name) {
  return folded_name == kLayoutName || folded_name == kManifestName || folded_name == "_cvt_";
}

// Normal and without a trailing separator.
fs::path Absolute(const fs::path& path, std::error_code* error) {
  fs::path absolute = fs::absolute(path, *error).lexically_normal();
  return absolute.has_filename() ? absolute : absolute.parent_path();
}

// The file's own indent and line ends, kept when it is written again.
struct TextStyle {
  int indent = 4;  // -1: on one line
  char indent_char = ' ';
  bool crlf = false;
  bool final_newline = true;
  bool byte_order_mark = false;
};

TextStyle StyleOf(std::string_view text) {
  TextStyle style;
  style.byte_order_mark = text.starts_with("\xEF\xBB\xBF");
  style.crlf = text.find("\r\n") != std::string_view::npos;
  size_t end = text.find_last_not_of(" \t\r\n");
  style.final_newline = end != std::string_view::npos && end + 1 < text.size();
  size_t newline = text.find('\n');
  if (newline == std::string_view::npos || end == std::string_view::npos || newline > end) {
    style.indent = -1;
    return style;
  }
  size_t start = newline + 1;
  size_t blank = start;
  while (blank < text.size() && (text[blank] == ' ' || text[blank] == '\t')) ++blank;
  if (blank > start) {
    style.indent_char = text[start];
    style.indent = static_cast<int>(blank - start);
  }
  return style;
}

std::string Styled(std::string text, const TextStyle& style) {
  if (style.crlf) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    text = std::move(crlf);
  }
  if (style.final_newline) text += style.crlf ? "\r\n" : "\n";
  if (style.byte_order_mark) text.insert(0, "\xEF\xBB\xBF");
  return text;
}

// A JSON file held for the length of its update.
struct HeldJson {
  platform::FileLock lock;
  std::string path;
  std::string text;
  Json value;
};

Status Hold(const fs::path& path, HeldJson* held) {
  if (Status named = CorePath(path, &held->path); !named.ok()) return named;
  if (Status acquired =
          held->lock.Acquire(held->path.c_str(), platform::FileLock::Check::kNone, &held->text);
      !acquired.ok()) {
    return acquired;
  }
  held->value = Json::parse(held->text, nullptr, false);
  if (held->value.is_discarded() || !held->value.is_object()) {
    return Status::Invalid(held->path + ": not valid JSON (an object); nothing was written to it");
  }
  return Status::Ok();
}

Status ParseEntries(const HeldJson& layout, std::vector<LayoutEntry>* entries) {
  entries->clear();
  auto content = layout.value.find("content");
  if (content == layout.value.end() || !content->is_array()) {
    return Status::Invalid(layout.path + ": no \"content\" list; nothing was written to it");
  }
  for (const Json& item : *content) {
    auto path = item.find("path");
    auto size = item.find("size");
    auto date = item.find("date");
    if (!item.is_object() || path == item.end() || !path->is_string() || size == item.end() ||
        !size->is_number_unsigned() || date == item.end() || !date->is_number_unsigned()) {
      std::string shown = item.dump();
      if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
      return Status::Invalid(layout.path +
                             ": an entry of \"content\" is not {\"path\", \"size\", "
                             "\"date\"}: " +
                             shown + "; nothing was written to it");
    }
    entries->push_back({path->get<std::string>(), size->get<uint64_t>(), date->get<uint64_t>()});
  }
  return Status::Ok();
}

// Where the value of total_package_size stands in the manifest's text
// (inside its quotes), so that the digits alone are replaced and every
// other byte stays; false when the manifest has no such string.
bool FindTotalSize(const HeldJson& manifest, size_t* begin, size_t* end) {
  auto member = manifest.value.find(kTotalSizeKey);
  if (member == manifest.value.end() || !member->is_string()) return false;
  const std::string& text = manifest.text;
  const std::string key = std::string("\"") + kTotalSizeKey + "\"";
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

std::string TwentyDigits(uint64_t value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 20 ? 20 - digits.size() : 0, '0') + digits;
}

Status Write(const HeldJson& held, const std::string& text) {
  return platform::ReplaceFileContents(held.path.c_str(), text, &held.lock.read_state());
}

}  // namespace

std::string LayoutKey(const std::string& path) { return ini::FoldName(path); }

bool IsSideFileName(const std::string& name) {
  std::string folded = ini::FoldName(name);
  if (folded.starts_with(".") && folded.find(".fltsim-") != std::string::npos) return true;
  return folded.ends_with(".bak") || folded.find(".bak.") != std::string::npos;
}

std::optional<fs::path> FindPackageRoot(const fs::path& path) {
  std::error_code error;
  fs::path folder = fs::is_directory(path, error) ? path : path.parent_path();
  // As the user spelled it while that reaches, then from the working folder.
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    if (IsPackageRoot(at)) return at;
    if (at == at.parent_path()) return std::nullopt;
  }
  if (folder.is_absolute()) return std::nullopt;
  fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  if (error) return std::nullopt;
  absolute = absolute.lexically_normal();
  for (fs::path at = absolute; !at.empty(); at = at.parent_path()) {
    if (IsPackageRoot(at)) return at;
    if (at == at.parent_path()) break;
  }
  return std::nullopt;
}

Status ScanPackageFiles(const fs::path& root, const fs::path& folder,
                        std::map<std::string, LayoutEntry>* files) {
  files->clear();
  std::error_code error;
  // Both absolute, so that a path inside is relative to the root however
  // each was spelled.
  const fs::path top = Absolute(root, &error);
  const fs::path start = folder.empty() ? top : Absolute(folder, &error);
  if (error)
    return Status::IoError(PathText(folder.empty() ? root : folder) + ": " + error.message());
  fs::recursive_directory_iterator it(start, error), end;
  if (error) return Status::IoError(PathText(start) + ": cannot be listed: " + error.message());
  for (; it != end; it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    std::string name = Utf8(path.filename());
    std::string relative = Utf8(path.lexically_relative(top));
    bool at_top = relative.find('/') == std::string::npos;
    std::error_code type_error;
    bool is_folder = it->is_directory(type_error);
    if (IsSideFileName(name) || (at_top && IsRootExclusion(ini::FoldName(name)))) {
      if (is_folder) it.disable_recursion_pending();
      continue;
    }
    if (is_folder || !it->is_regular_file(type_error)) continue;
    LayoutEntry entry{relative, 0, 0};
    if (Status facts = FileSizeAndDate(path, &entry.size, &entry.date); !facts.ok()) return facts;
    files->emplace(LayoutKey(relative), std::move(entry));
  }
  if (error) return Status::IoError(PathText(start) + ": cannot be listed: " + error.message());
  return Status::Ok();
}

Status ReadLayoutEntries(const fs::path& root, std::vector<LayoutEntry>* entries) {
  std::string text;
  std::string path = PathText(root / kLayoutName);
  if (Status read = ReadPath(root / kLayoutName, &text); !read.ok()) return read;
  HeldJson layout;
  layout.path = path;
  layout.value = Json::parse(text, nullptr, false);
  if (layout.value.is_discarded() || !layout.value.is_object()) {
    return Status::Invalid(path + ": not valid JSON (an object)");
  }
  return ParseEntries(layout, entries);
}

Status UpdateLayout(const fs::path& root, const std::map<std::string, LayoutEntry>& on_disk,
                    const std::vector<std::string>& touched, bool dry_run, LayoutChanges* changes,
                    bool keep_near_dates) {
  changes->lines.clear();
  HeldJson layout;
  if (Status held = Hold(root / kLayoutName, &layout); !held.ok()) return held;
  std::vector<LayoutEntry> entries;
  if (Status parsed = ParseEntries(layout, &entries); !parsed.ok()) return parsed;
  const std::set<std::string> wanted(touched.begin(), touched.end());

  Json content = Json::array();
  std::set<std::string> listed;
  uint64_t listed_bytes = 0;
  const Json& old_content = layout.value["content"];
  for (size_t i = 0; i < entries.size(); ++i) {
    const LayoutEntry& entry = entries[i];
    std::string key = LayoutKey(entry.path);
    Json item = old_content[i];
    if (wanted.count(key) != 0) {
      auto found = on_disk.find(key);
      if (found == on_disk.end() || !listed.insert(key).second) {
        changes->lines.push_back("removed " + entry.path);
        continue;
      }
      LayoutEntry now = found->second;
      constexpr uint64_t kTwoSeconds = 20000000;  // FILETIME ticks
      uint64_t apart = now.date > entry.date ? now.date - entry.date : entry.date - now.date;
      if (keep_near_dates && now.size == entry.size && apart <= kTwoSeconds) now.date = entry.date;
      if (now.path != entry.path || now.size != entry.size || now.date != entry.date) {
        std::string line = "updated " + now.path;
        if (now.size != entry.size) {
          line += " (size " + std::to_string(entry.size) + " -> " + std::to_string(now.size) + ")";
        }
        changes->lines.push_back(line);
        item["path"] = now.path;
        item["size"] = now.size;
        item["date"] = now.date;
      }
      listed_bytes += now.size;
    } else {
      listed.insert(key);
      listed_bytes += entry.size;
    }
    content.push_back(std::move(item));
  }
  std::vector<const LayoutEntry*> added;
  for (const std::string& key : wanted) {
    auto found = on_disk.find(key);
    if (found != on_disk.end() && listed.count(key) == 0) added.push_back(&found->second);
  }
  std::sort(added.begin(), added.end(),
            [](const LayoutEntry* a, const LayoutEntry* b) { return a->path < b->path; });
  for (const LayoutEntry* entry : added) {
    changes->lines.push_back("added " + entry->path);
    content.push_back(Json{{"path", entry->path}, {"size", entry->size}, {"date", entry->date}});
    listed_bytes += entry->size;
  }

  std::string new_layout = layout.text;
  if (!changes->empty()) {
    Json value = layout.value;
    value["content"] = std::move(content);
    TextStyle style = StyleOf(layout.text);
    try {
      new_layout = Styled(
          value.dump(style.indent, style.indent_char, false, Json::error_handler_t::strict), style);
    } catch (const Json::exception& failure) {
      return Status::Invalid(layout.path + ": cannot be written (" + failure.what() +
                             "); nothing was written to it");
    }
  }

  HeldJson manifest;
  if (Status held = Hold(root / kManifestName, &manifest); !held.ok()) return held;
  size_t begin = 0;
  size_t end = 0;
  std::string new_manifest = manifest.text;
  if (FindTotalSize(manifest, &begin, &end)) {
    size_t manifest_size = manifest.text.size() - (end - begin) + 20;
    std::string total = TwentyDigits(listed_bytes + new_layout.size() + manifest_size);
    std::string old_total = manifest.text.substr(begin, end - begin);
    if (total != old_total) {
      changes->lines.push_back(std::string(kTotalSizeKey) + " " + old_total + " -> " + total);
      new_manifest.replace(begin, end - begin, total);
    }
  }
  if (dry_run) return Status::Ok();
  if (new_layout != layout.text) {
    if (Status written = Write(layout, new_layout); !written.ok()) return written;
  }
  if (new_manifest != manifest.text) return Write(manifest, new_manifest);
  return Status::Ok();
}

Status RebuildLayout(const fs::path& root, bool dry_run, LayoutChanges* changes) {
  std::map<std::string, LayoutEntry> on_disk;
  if (Status scanned = ScanPackageFiles(root, {}, &on_disk); !scanned.ok()) return scanned;
  std::vector<LayoutEntry> listed;
  if (Status read = ReadLayoutEntries(root, &listed); !read.ok()) return read;
  std::vector<std::string> touched;
  for (const auto& [key, entry] : on_disk) touched.push_back(key);
  for (const LayoutEntry& entry : listed) touched.push_back(LayoutKey(entry.path));
  return UpdateLayout(root, on_disk, touched, dry_run, changes, true);
}

PackageWriteWatch::PackageWriteWatch(const std::string& file)
    : root_(FindPackageRoot(TextPath(file))) {
  if (!root_) return;
  folder_ = TextPath(file).parent_path();
  if (folder_.empty()) folder_ = ".";
  scanned_ = ScanPackageFiles(*root_, folder_, &before_);
}

Status PackageWriteWatch::Finish(LayoutChanges* changes) {
  changes->lines.clear();
  if (!root_) return Status::Ok();
  if (!scanned_.ok()) return scanned_;
  std::map<std::string, LayoutEntry> after;
  if (Status scanned = ScanPackageFiles(*root_, folder_, &after); !scanned.ok()) return scanned;
  std::vector<std::string> touched;
  for (const auto& [key, entry] : after) {
    auto found = before_.find(key);
    if (found == before_.end() || found->second.size != entry.size ||
        found->second.date != entry.date || found->second.path != entry.path) {
      touched.push_back(key);
    }
  }
  for (const auto& [key, entry] : before_) {
    if (after.count(key) == 0) touched.push_back(key);
  }
  if (touched.empty()) return Status::Ok();
  return UpdateLayout(*root_, after, touched, false, changes);
}

}  // namespace fltsim::cli
