// Profile access through the Windows profile functions of kernel32. Every
// operation goes to the file at once: a session holds only the path as the
// system must be given it, and Commit has nothing to write.
//
// What this gives up against the builtin engine: the system rewrites the
// file in its own layout (untouched bytes are not kept), and a call that
// fails part-way leaves the writes it made. It exists to hold the engine
// against the system's own rules, and for hosts that want exactly those.
#include <windows.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/content_digest.h"
#include "ini/document.h"
#include "platform/file_system.h"
#include "platform/windows_io.h"
#include "profile/profile.h"

namespace fltsim::profile {

struct Session {
  std::string file;  // the full path (ProfileFile)
};

namespace {

// The profile functions look for a name without a directory in the Windows
// directory, not the current one: they are given the full path.
std::string ProfileFile(const char* path) {
  char full_path[MAX_PATH];
  DWORD length = ::GetFullPathNameA(path, MAX_PATH, full_path, nullptr);
  if (length == 0 || length >= MAX_PATH) return path;
  return std::string(full_path, length);
}

// The size of the shortest value WritePrivateProfileStringA cannot write.
constexpr size_t kFirstUnwritableValueSize = 32767;

// Calls `fill(buffer, size)`, which returns the number of characters it
// placed, with a larger buffer until the result fits. The system's functions
// say "too small" by filling the buffer to size - 2 or more: a cut value
// fills it to size - 1, but a quoted one cut just before its closing quote
// loses its last byte in place of the quote.
template <typename Fill>
std::string ReadGrowing(Fill&& fill) {
  std::vector<char> buffer(1024);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD count = fill(buffer.data(), size);
    if (count + 2 < size || buffer.size() >= (DWORD{1} << 30)) {
      return std::string(buffer.data(), count);
    }
    buffer.resize(buffer.size() * 4);
  }
}

// A list of NUL-separated strings, as the section functions return it.
std::vector<std::string> SplitAtNuls(const std::string& list) {
  std::vector<std::string> items;
  for (size_t start = 0; start < list.size();) {
    size_t end = std::min(list.find('\0', start), list.size());
    items.emplace_back(list, start, end - start);
    start = end + 1;
  }
  return items;
}

std::vector<std::string_view> SplitAtCrLf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; !text.empty() && start <= text.size();) {
    size_t end = std::min(text.find("\r\n", start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> SectionNames(const Edit& edit) {
  return SplitAtNuls(ReadGrowing([&](char* buffer, DWORD size) {
    return ::GetPrivateProfileSectionNamesA(buffer, size, edit.session().file.c_str());
  }));
}

// One of the system's writes, `write()` true when it succeeded. The system
// rewrites the file on every call: each one is a change. Afterwards the
// system's copy of the files it read last is dropped: it answers from it
// while the file's time has not moved (under Wine, once the file is a few
// seconds old), and after a section is written that copy is not what the
// file reads as (a line after an item's first "=" is held inside its value).
template <typename Write>
Status SystemWrite(Edit& edit, Write&& write) {
  if (Status ready = edit.BeforeChange(std::nullopt); !ready.ok()) return ready;
  edit.note_written();
  // The system's reason, mapped as the builtin save maps it.
  Status status = write() ? Status::Ok()
                          : platform::LastErrorStatus(edit.path(), platform::LastErrorOfFailure());
  // By its documentation, this call always returns FALSE.
  (void)::WritePrivateProfileStringA(nullptr, nullptr, nullptr, edit.session().file.c_str());
  return status;
}

// The text of a section as WritePrivateProfileSectionA takes it: items, each
// ended by a NUL. Given one item per line, the system would drop every line
// without "=", the layout's comment lines among them. It splits an item at
// its first "=" into a name and a value, drops the value's leading blanks
// (CR and LF among them) and writes back name "=" value; so an item may hold
// several lines as long as its first "=" is followed by a value on the same
// line: the lines after it come back as they were. A line whose "=" ends it
// (an empty title) would lose the line break after it: it ends its item.
// Lines without "=" stand in front of the next "=" line's name, or, after
// the last item, in front of that item's last line.
std::string SectionItems(std::string_view text) {
  struct Item {
    std::vector<std::string_view> lines;
    bool has_equals = false;
    bool takes_more = true;  // no "=" line yet, or one with a value
  };
  std::vector<Item> items;
  for (std::string_view line : SplitAtCrLf(text)) {
    if (items.empty() || !items.back().takes_more) items.emplace_back();
    Item& item = items.back();
    item.lines.push_back(line);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || item.has_equals) continue;
    item.has_equals = true;
    item.takes_more = !ini::TrimBlanks(line.substr(equals + 1)).empty();
  }
  if (items.size() >= 2 && !items.back().has_equals) {
    std::vector<std::string_view>& before = items[items.size() - 2].lines;
    std::vector<std::string_view>& trailing = items.back().lines;
    before.insert(before.end() - 1, trailing.begin(), trailing.end());
    items.pop_back();
  }
  std::string block;
  block.reserve(text.size() + items.size() + 2);
  for (const Item& item : items) {
    for (std::string_view line : item.lines) block.append(line).append("\r\n");
    block.resize(block.size() - 2);  // the item's last line ends with its NUL
    block.push_back('\0');
  }
  return block;
}

}  // namespace

Session* OpenSession(const char* path, Checks checks, Status* status) {
  if (checks != Checks::kNone) *status = platform::CheckOpensExclusively(path);
  // UTF-16 text is refused as the builtin engine refuses it; whatever else
  // stops the read is left to the system's functions.
  std::string bytes;
  if (status->ok() && platform::ReadWholeFile(path, &bytes).ok()) {
    *status = CheckTextEncoding(path, bytes);
  }
  return new Session{ProfileFile(path)};
}

void Edit::CloseSession::operator()(Session* session) const { delete session; }

Status CommitSession(Edit&) { return Status::Ok(); }

bool MakeSessionFileWritable(Session&, const char* path) { return platform::ClearReadOnly(path); }

std::string SessionWarning(const Session&) { return {}; }

uint64_t ContentFingerprint(const Edit& edit) {
  std::string text;  // the system keeps no copy: the file is what it holds now
  (void)platform::ReadWholeFile(edit.path(), &text);
  return ContentDigest(text);
}

std::optional<std::string> ReadString(const Edit& edit, std::string_view section,
                                      std::string_view key) {
  std::string section_name(section);
  std::string key_name(key);
  // A value never holds a line break: this default tells a missing key from
  // an empty value.
  static constexpr char kMissing[] = "\n";
  std::string value = ReadGrowing([&](char* buffer, DWORD size) {
    return ::GetPrivateProfileStringA(section_name.c_str(), key_name.c_str(), kMissing, buffer,
                                      size, edit.session().file.c_str());
  });
  if (value == kMissing) return std::nullopt;
  return value;
}

bool SectionHasContent(const Edit& edit, std::string_view section) {
  char buffer[1024];
  return ::GetPrivateProfileSectionA(std::string(section).c_str(), buffer, sizeof buffer,
                                     edit.session().file.c_str()) != 0;
}

std::vector<std::string> ReadSectionLines(const Edit& edit, std::string_view section) {
  std::string section_name(section);
  return SplitAtNuls(ReadGrowing([&](char* buffer, DWORD size) {
    return ::GetPrivateProfileSectionA(section_name.c_str(), buffer, size,
                                       edit.session().file.c_str());
  }));
}

void VisitSections(const Edit& edit,
                   const std::function<void(std::string_view name, std::string_view body)>& visit) {
  // The listing names a duplicated section each time; the section functions
  // only ever read its first.
  std::unordered_set<std::string> visited;
  for (const std::string& name : SectionNames(edit)) {
    if (!visited.insert(ini::FoldName(name)).second) continue;
    std::string body;
    for (const std::string& line : ReadSectionLines(edit, name)) body += line + "\r\n";
    visit(name, body);
  }
}

std::shared_ptr<const std::string> SharedFileText(const Edit&) { return nullptr; }

std::shared_ptr<const std::string> CurrentText(const Edit&) { return nullptr; }

void VisitSectionNames(const Edit& edit, const std::function<void(std::string_view name)>& visit) {
  for (const std::string& name : SectionNames(edit)) visit(name);
}

Status RemoveSectionWithContent(Edit& edit, std::string_view section, bool* removed) {
  *removed = false;
  if (!SectionHasContent(edit, section)) return Status::Ok();
  std::string section_name(section);
  Status status = SystemWrite(edit, [&] {
    return ::WritePrivateProfileStructA(section_name.c_str(), nullptr, nullptr, 0,
                                        edit.session().file.c_str());
  });
  *removed = status.ok();
  return status;
}

std::string NewLineEnding(const Edit&) { return "\r\n"; }

Status WriteSectionText(Edit& edit, std::string_view section, std::string_view text) {
  // The system would store whatever it is given, and a line break inside a
  // value or name would add lines the caller never meant. Trying the change
  // on an empty document refuses exactly what the builtin engine refuses.
  ini::Document probe = ini::Document::Parse(std::string());
  if (Status storable = probe.ReplaceSection(section, SplitAtCrLf(text)); !storable.ok()) {
    return storable;
  }
  std::string section_name(section);
  std::string block = SectionItems(text);
  return SystemWrite(edit, [&] {
    return ::WritePrivateProfileSectionA(section_name.c_str(), block.c_str(),
                                         edit.session().file.c_str());
  });
}

// The system keeps the file: the sections are written one by one.
std::string TextForNewSections(Edit&, size_t) { return {}; }

Status AdoptText(Edit& edit, std::shared_ptr<const std::string> text, size_t sections_at) {
  ini::Document sections = ini::Document::Parse(text->substr(sections_at));
  Status status = Status::Ok();
  sections.VisitFirstSections([&](std::string_view name, std::string_view body) {
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    if (status.ok()) status = WriteSectionText(edit, name, body);
  });
  return status;
}

Status SetString(Edit& edit, std::string_view section, std::string_view key,
                 std::string_view value) {
  ini::Document probe = ini::Document::Parse(std::string());  // as in WriteSectionText
  if (Status storable = probe.SetValue(section, key, value); !storable.ok()) return storable;
  // The system converts the value to UTF-16 within a limit it does not
  // check: a longer value reports success and leaves garbage in the file.
  if (value.size() >= kFirstUnwritableValueSize) {
    return Status::Invalid("the system's profile functions cannot write a value of " +
                           std::to_string(value.size()) + " bytes");
  }
  std::string section_name(section);
  std::string key_name(key);
  std::string new_value(value);
  return SystemWrite(edit, [&] {
    return ::WritePrivateProfileStringA(section_name.c_str(), key_name.c_str(), new_value.c_str(),
                                        edit.session().file.c_str());
  });
}

}  // namespace fltsim::profile
