// Profile access: the only way the core reads or writes the configuration
// file.
//
// An operation opens one Edit of the file and passes it to every step. The
// edit makes the operation's file checks, then reads the file once (under
// its lock, platform/file_system.h); the steps read and change that copy;
// Commit writes the file once, only if something changed. So an operation
// costs one read and at most one write however many sections it touches,
// and an edit that is not committed leaves the file as it was.
//
// The operations are those an INI profile offers (a value, whether a section
// has content, a section's lines, removing a section, writing a whole
// section, writing one value), plus a listing of section names and a walk of
// every section's text, which loading a whole file uses. Two implementations
// exist, chosen when building: "builtin", the project's own engine
// (profile_builtin.cpp), and on Windows "win32", the system's profile
// functions (profile_win32.cpp).
#ifndef FLTSIM_PROFILE_PROFILE_H
#define FLTSIM_PROFILE_PROFILE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace fltsim::profile {

struct Session;  // the file as one edit holds it, defined by the implementation

// The checks an edit makes before it reads the file.
enum class Checks {
  kNone,      // reading one section: a missing file reads as empty
  kOpenable,  // the open check (config_file.h): a missing file, a directory
              // or a file in use fails
  kWritable,  // the open check, then the read-only attribute cleared for
              // the edit and set again if the edit writes nothing
};

class Edit {
 public:
  // `path` must stay valid, unchanged, for the edit's life.
  Edit(const char* path, Checks checks);
  ~Edit();
  Edit(const Edit&) = delete;
  Edit& operator=(const Edit&) = delete;

  const char* path() const { return path_; }

  // Whether the checks passed and the file could be read; no operation may
  // be used otherwise. An edit of a file that exists but cannot be read
  // fails here, so that nothing ever replaces what it did not see; so does
  // one of UTF-16 text (RefusedFile), which the engine cannot edit.
  const Status& status() const { return status_; }

  // Writes the file when something changed. After a write, when the file
  // lies in a livery package, its layout.json entry and the package's total
  // size are made true (package/written_file.h); a failure there leaves the
  // commit a success and is noted for the host (profile/package_failure.h).
  Status Commit();

  // Set when the edit reads a file whose interrupted save's journal had to
  // be left alone (the file is read as it is): for the host to pass on.
  std::string warning() const;

  // True once the file has been written in this edit (by Commit, or by any
  // write where writes go to the file at once).
  bool wrote() const;

  // Code of the host's to run just before the edit first changes the file,
  // while the edit still holds it and the file still holds the bytes the
  // edit read: a host keeps its backup this way, under the same lock as the
  // change, and only when there is a change. Runs at most once. A failure
  // stops the write: the edit fails with that status, the file untouched.
  // Set it before any change is made.
  void set_before_change(std::function<Status()> hook);

  // For the implementations, just before they write the file: runs the hook
  // unless it ran already, or the bytes about to be written, whose
  // fingerprint is `new_bytes` when known, are those the edit read.
  Status BeforeChange(std::optional<uint64_t> new_bytes);
  // Whether a hook waits for the first change (so that a commit need not
  // digest its bytes for BeforeChange when none does).
  bool has_before_change() const { return static_cast<bool>(before_change_); }

  Session& session() const { return *session_; }

 private:
  void UpdatePackage() noexcept;

  struct CloseSession {
    void operator()(Session* session) const;
  };

  const char* path_;
  Status status_;
  std::unique_ptr<Session, CloseSession> session_;
  bool cleared_read_only_ = false;
  std::function<Status()> before_change_;
  uint64_t read_fingerprint_ = 0;  // of the bytes as read, taken with the hook
};

// The implementation's side of an Edit: making the edit's `checks` of the
// file and reading it into a new session (*status says how that went),
// writing it back, and whether it was.
Session* OpenSession(const char* path, Checks checks, Status* status);
Status CommitSession(Edit& edit);
bool SessionWrote(const Session& session);
// platform::ClearReadOnly for the session's file, as the implementation
// holds it.
bool MakeSessionFileWritable(Session& session, const char* path);
// Why a reading edit reads a file that recovery left as it found it
// (platform::FileLock::warning); empty as a rule.
std::string SessionWarning(const Session& session);

// The digest (base/content_digest.h) of the file's bytes as the edit has
// them now: as read, with its changes so far. After a commit, the bytes
// written.
uint64_t ContentFingerprint(const Edit& edit);

// The value of section/key, trimmed and unquoted, with no length limit;
// nullopt when the section or key is missing.
std::optional<std::string> ReadString(const Edit& edit, std::string_view section,
                                      std::string_view key);

// True when the section exists and holds a line that is neither blank nor a
// comment.
bool SectionHasContent(const Edit& edit, std::string_view section);

// The lines of the section as the file holds them; empty when it is missing.
std::vector<std::string> ReadSectionLines(const Edit& edit, std::string_view section);

// Calls `visit` with the name (as written) and the body of each section, in
// file order; a name the file holds more than once (ASCII case ignored) only
// for its first section, the one every lookup finds. The body is the
// section's lines as the file holds them, each with its line ending (the
// file's last line may have none). The views are valid only during the call.
void VisitSections(const Edit& edit,
                   const std::function<void(std::string_view name, std::string_view body)>& visit);

// The file's bytes as the edit read them (or as AdoptText gave them),
// shared: a body that VisitSections gives and that lies inside this text is
// that section as it holds it, and views of it stay valid as long as the
// pointer. Null where the implementation holds no such text (win32).
std::shared_ptr<const std::string> SharedFileText(const Edit& edit);

// The file's bytes as the edit holds them now (as read, with its changes so
// far; after a commit, the bytes written), shared: most often the text the
// edit already holds, else a copy made for the call. Null where the
// implementation holds no text (win32).
std::shared_ptr<const std::string> CurrentText(const Edit& edit);

// The names of the file's sections in file order, as written.
std::vector<std::string> ListSectionNames(const Edit& edit);
// Calls `visit(name)` for each of them, in that order: where the edit holds
// the file's text, with no copy of the names (a file of 100,000 variations
// would need megabytes for them).
void VisitSectionNames(const Edit& edit, const std::function<void(std::string_view name)>& visit);

// Removes the whole section, its header included, when it has content
// (SectionHasContent); *removed tells whether it did.
Status RemoveSectionWithContent(Edit& edit, std::string_view section, bool* removed);

// The line ending the lines of new text take: the file's own (CR LF, LF or
// CR; the system's functions take CR LF).
std::string NewLineEnding(const Edit& edit);

// Replaces what the section holds with `text`, lines separated by
// NewLineEnding(); creates the section at the end of the file when it is
// missing. The lines must be built only from parts that hold no line
// break, in lines that cannot be headers: the engine does not scan them
// again (the system's profile functions check them).
Status WriteSectionText(Edit& edit, std::string_view section, std::string_view text);

// A rewrite that adds many sections at the end of the file builds the new
// file as one string: TextForNewSections gives the file as the edit holds
// it now, ended so that a header may follow (ini::Document's rule), with
// room for `room` bytes more (win32: an empty string, the system keeping
// the file). The caller appends the sections, each "[name]", a line
// ending, its lines as WriteSectionText takes them and a line ending, one
// line ending between two sections; AdoptText then makes `text` the
// edit's file, the sections starting at `sections_at`. The edit shares the
// text. In between, the edit holds nothing of the file (its old sections
// are let go before the new text is laid out) and may not be used.
std::string TextForNewSections(Edit& edit, size_t room);
Status AdoptText(Edit& edit, std::shared_ptr<const std::string> text, size_t sections_at);

// Sets section/key to `value`, creating the key or the section when missing.
Status WriteString(Edit& edit, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace fltsim::profile

#endif  // FLTSIM_PROFILE_PROFILE_H
