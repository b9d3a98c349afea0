// Profile access: the only way the core reads or writes the configuration
// file.
//
// The operations are those an INI profile offers (a value, whether a section
// has content, a section's lines, removing a section, writing a whole
// section, writing one value) plus a listing of section names and a walk of
// every section's text, which loading a whole file uses. Two
// implementations exist, chosen when building: "builtin", the project's own
// engine (profile_builtin.cpp), and on Windows "win32", the system's profile
// functions.
//
// Every operation happens inside an Edit of the file. The first operation of
// a call parses the file once; later operations of the same call, including
// those of nested calls, join that edit and work on the parsed copy; the
// outermost call writes the file once, at its end, and only if something
// changed. An operation run outside any Edit opens its own for its duration.
//
// Not thread-safe beyond one edit per thread.
#ifndef FLTSIM_FRAME_PROFILE_H
#define FLTSIM_FRAME_PROFILE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.h"

namespace fltsim::profile {

struct Session;  // the parsed copy of one file, defined by the implementation

// One edit of one file. Creating it opens the edit or joins the one that an
// outer call holds for the same path. Destroying an outermost edit that was
// not committed discards its changes: the file stays as it was.
class Edit {
 public:
  // `path` must stay valid, unchanged, for the edit's life.
  explicit Edit(const char* path);
  ~Edit();
  Edit(const Edit&) = delete;
  Edit& operator=(const Edit&) = delete;

  // Whether the file could be read. An edit of a file that exists but cannot
  // be read refuses every write, so that it never replaces what it did not
  // see. A missing file reads as empty.
  const Status& status() const;

  // True when this edit joined an outer call's edit.
  bool joined() const { return joined_; }

  // True once the file has been written in this edit (by the outermost
  // commit, or by any write where writes go to the file at once).
  bool wrote() const;

  // Writes the file when this is the outermost edit and something changed.
  // A joined edit leaves that to the outer one and returns Ok.
  Status Commit();

 private:
  Session* session_;
  Session* previous_ = nullptr;
  bool joined_ = false;
};

// True when an Edit of `path` is open on this thread.
bool EditIsOpen(const char* path);

// A fingerprint (base/fingerprint.h) of the file's bytes as the open edit
// has them now: as read, with the edit's changes so far. After a commit, the
// bytes written.
uint64_t ContentFingerprint(const char* path);

// The value of section/key, trimmed and unquoted, with no length limit;
// nullopt when the section or key is missing.
std::optional<std::string> ReadString(const char* path, std::string_view section,
                                      std::string_view key);

// True when the section exists and holds a line that is neither blank nor a
// comment.
bool SectionHasContent(const char* path, std::string_view section);

// The lines of the section as the file holds them; empty when it is missing.
std::vector<std::string> ReadSectionLines(const char* path, std::string_view section);

// Calls `visit` with the name (as written) and the body of each section, in
// file order; a name the file holds more than once (ASCII case ignored) only
// for its first section, the one every lookup finds. The body is the
// section's lines as the file holds them, each with its line ending (the
// file's last line may have none). The views are valid only during the call.
// Reading a whole file this way copies nothing and looks up no name.
void VisitSections(const char* path,
                   const std::function<void(std::string_view name, std::string_view body)>& visit);

// The names of the file's sections in file order, as written.
std::vector<std::string> ListSectionNames(const char* path);

// Removes the whole section, its header included.
Status RemoveSection(const char* path, std::string_view section);

// RemoveSection when SectionHasContent holds; *removed tells which. Removing
// every variation asks both of each section.
Status RemoveSectionWithContent(const char* path, std::string_view section, bool* removed);

// Replaces what the section holds with `text`, lines separated by CR LF;
// creates the section at the end of the file when it is missing.
Status WriteSection(const char* path, std::string_view section, std::string_view text);

// WriteSection for text built only from parts that hold no line break, in
// lines that cannot be headers (see ini::Document); the engine does not scan
// it again. The system's profile functions check as WriteSection does.
Status WriteSectionOfCheckedLines(const char* path, std::string_view section,
                                  std::string_view text);

// Sets section/key to `value`, creating the key or the section when missing.
Status WriteString(const char* path, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace fltsim::profile

#endif  // FLTSIM_FRAME_PROFILE_H
