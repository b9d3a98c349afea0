// Profile access: the only way the core reads or writes the configuration
// file. An operation opens one Edit and passes it to every step: the edit
// makes the file checks, reads the file once under its lock
// (platform/file_system.h), the steps read and change that copy, and Commit
// writes it once, only if something changed; an edit not committed leaves
// the file as it was. Two implementations, chosen when building: the
// project's own engine (profile_builtin.cpp) and, on Windows, the system's
// profile functions (profile_win32.cpp).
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
  kOpenable,  // a missing file, a directory or a file in use fails
  kWritable,  // kOpenable, then the read-only attribute cleared for the
              // edit and set again if the edit writes nothing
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
  // be used otherwise. A file that exists but cannot be read fails, so that
  // nothing replaces what it did not see; so does UTF-16 text (RefusedFile).
  const Status& status() const { return status_; }

  // Writes the file when something changed. After a write in a livery
  // package, its layout.json entry and total size are made true
  // (package/written_file.h); a failure there leaves the commit a success
  // and is noted for the host (TakePackageFailure).
  Status Commit();

  // Why the edit reads a file whose interrupted save's journal had to be
  // left alone: for the host to pass on. Empty as a rule.
  std::string warning() const;

  // True once the file has been written in this edit.
  bool wrote() const { return wrote_; }

  // The host's code to run just before the edit first changes the file,
  // still holding the bytes it read (a backup under the same lock, only
  // when there is a change). Runs at most once; its failure fails the edit
  // with the file untouched. Set it before any change.
  void set_before_change(std::function<Status()> hook);

  // For the implementations. BeforeChange runs the hook unless it ran, or
  // the bytes about to be written (their fingerprint `new_bytes`, when
  // known) are those read; note_written() once a write may have changed
  // the file.
  Status BeforeChange(std::optional<uint64_t> new_bytes);
  bool has_before_change() const { return static_cast<bool>(before_change_); }
  void note_written() { wrote_ = true; }
  Session& session() const { return *session_; }

 private:
  struct CloseSession {
    void operator()(Session* session) const;
  };

  const char* path_;
  Status status_;
  std::unique_ptr<Session, CloseSession> session_;
  bool cleared_read_only_ = false;
  bool wrote_ = false;
  std::function<Status()> before_change_;
  uint64_t read_fingerprint_ = 0;  // of the bytes as read, taken with the hook
};

// Why a commit since the last call left its package layout untrue (Ok when
// none did), and Ok from then on. The write stands, so its operation
// succeeds; the host says so: the exports through the last-error code, the
// command line in its message.
Status TakePackageFailure() noexcept;

// The implementation's side of an Edit: making the checks and reading the
// file into a new session (*status says how), writing it back, clearing the
// read-only attribute (platform::ClearReadOnly) as it holds the file, and
// its warning.
Session* OpenSession(const char* path, Checks checks, Status* status);
Status CommitSession(Edit& edit);
bool MakeSessionFileWritable(Session& session, const char* path);
std::string SessionWarning(const Session& session);
// RefusedFile naming `path` when `bytes` are UTF-16 text, which neither
// implementation edits; else Ok.
Status CheckTextEncoding(const char* path, std::string_view bytes);

// The digest (base/content_digest.h) of the file's bytes as the edit has
// them now; after a commit, of the bytes written.
uint64_t ContentFingerprint(const Edit& edit);

// The reads, as ini::Document's GetValue, HasContent, SectionLines (empty
// when missing), VisitFirstSections and VisitSectionNames give them
// (ini/document.h), of the file as the edit holds it; a value has no length
// limit, and the views are valid only during the call.
std::optional<std::string> ReadString(const Edit& edit, std::string_view section,
                                      std::string_view key);
bool SectionHasContent(const Edit& edit, std::string_view section);
std::vector<std::string> ReadSectionLines(const Edit& edit, std::string_view section);
void VisitSections(const Edit& edit,
                   const std::function<void(std::string_view name, std::string_view body)>& visit);
// With no copy of the names where the edit holds the text (100,000 names
// are megabytes).
void VisitSectionNames(const Edit& edit, const std::function<void(std::string_view name)>& visit);

// The file's bytes as read (or as AdoptText gave them), shared: a body from
// VisitSections that lies inside it is that section as the file holds it.
// Null for win32, which holds no text.
std::shared_ptr<const std::string> SharedFileText(const Edit& edit);

// The file's bytes as the edit holds them now, shared: the text it holds
// when unedited, else a copy. Null for win32.
std::shared_ptr<const std::string> CurrentText(const Edit& edit);

// As ini::Document::RemoveSectionWithContent; *removed tells whether it did.
Status RemoveSectionWithContent(Edit& edit, std::string_view section, bool* removed);

// The line ending of new lines: the file's own (win32: CR LF).
std::string NewLineEnding(const Edit& edit);

// Replaces the section's body with `text`, lines separated by
// NewLineEnding(); adds the section at the end when missing. The lines must
// be built of parts without line breaks, in lines that cannot be headers:
// the engine does not scan them again (the system's functions check them).
Status WriteSectionText(Edit& edit, std::string_view section, std::string_view text);

// A rewrite that adds many sections at the end builds the new file as one
// string: TextForNewSections gives the file as held now, ended so that a
// header may follow, with room for `room` bytes more (win32: empty, the
// system keeping the file). The caller appends each section ("[name]", a
// line ending, its lines as WriteSectionText takes them, a line ending; one
// line ending between two); AdoptText makes `text` the edit's file, shared,
// the sections starting at `sections_at`. In between, the edit holds
// nothing of the file and may not be used.
std::string TextForNewSections(Edit& edit, size_t room);
Status AdoptText(Edit& edit, std::shared_ptr<const std::string> text, size_t sections_at);

// Sets section/key to `value`, creating the key or the section when missing;
// the value the key already holds is no change (edit.cpp). SetString is the
// implementation's write, for a value that differs.
Status WriteString(Edit& edit, std::string_view section, std::string_view key,
                   std::string_view value);
Status SetString(Edit& edit, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace fltsim::profile

#endif  // FLTSIM_PROFILE_PROFILE_H
