// Profile access through the project's own INI engine: a session holds the
// parsed copy of the file for one edit.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/content_digest.h"
#include "ini/document.h"
#include "platform/file_system.h"
#include "profile/config_file.h"
#include "profile/profile.h"

namespace fltsim::profile {

struct Session {
  std::string path;
  // Held from before the read until the session ends, after the write:
  // another process's edit of the file waits, and sees this one's result.
  platform::FileLock lock;
  ini::Document document;
  bool dirty = false;
  bool wrote = false;
  // Of the document's bytes as they are now; none once they change.
  std::optional<uint64_t> fingerprint;

  void Changed() {
    dirty = true;
    fingerprint.reset();
  }
};

Session* OpenSession(const char* path, Checks checks, Status* status) {
  // Owned until it is handed over: a read that throws (a file larger than
  // memory) must still release the lock.
  auto session = std::make_unique<Session>();
  session->path = path;
  std::string text;
  // The open check is made by the lock, through the open it holds the file
  // by, and its failure is the edit's. Without it, a file that cannot be
  // locked for any other reason (missing, no regular file, a file system
  // without locks) is left to the read, as before; one that another process
  // holds, or that a killed save left in a state the lock could not undo,
  // is neither read nor written by this edit.
  bool check_open = checks != Checks::kNone;
  platform::FileLock& lock = session->lock;
  Status locked = lock.Acquire(
      path,
      check_open ? platform::FileLock::Check::kOpensExclusively : platform::FileLock::Check::kNone,
      platform::FileLock::Then::kRead);
  if (locked.ok()) {
    locked = lock.Recover(checks == Checks::kWritable ? platform::FileLock::Use::kWrite
                                                      : platform::FileLock::Use::kRead);
  }
  if (locked.ok()) locked = lock.Read(&text);
  if (check_open && !locked.ok()) {
    *status = locked;
    return session.release();
  }
  // Held, the lock has read the file (or says why it could not).
  bool refused = locked.code() == Status::Code::kBusy || (!locked.ok() && lock.held());
  Status read = locked.ok() || refused ? locked : platform::ReadWholeFile(path, &text);
  // UTF-16 text is refused: no operation reads or writes it.
  if (read.ok()) read = CheckTextEncoding(path, text);
  if (read.ok()) {
    session->document = ini::Document::Parse(std::move(text));
  } else if (read.code() != Status::Code::kNotFound) {
    *status = read;  // a missing file reads as empty
  }
  return session.release();
}

void Edit::CloseSession::operator()(Session* session) const { delete session; }

Status CommitSession(Edit& edit) {
  Session& session = edit.session();
  if (!session.dirty) return Status::Ok();
  if (edit.has_before_change()) {
    if (Status ready = edit.BeforeChange(ContentFingerprint(edit)); !ready.ok()) return ready;
  }
  // The whole new file, built once: its digest, which the cache's tie to
  // the file asks for next, is taken from the same bytes that are written.
  const std::string bytes = session.document.Text();
  Status written =
      platform::ReplaceFileContents(session.path.c_str(), bytes, &session.lock.read_state());
  if (written.ok()) {
    session.dirty = false;
    session.wrote = true;
    session.fingerprint = ContentDigest(bytes);
  }
  return written;
}

bool SessionWrote(const Session& session) { return session.wrote; }

bool MakeSessionFileWritable(Session& session, const char* path) {
  return session.lock.MakeWritable(path);
}

std::string SessionWarning(const Session& session) { return session.lock.warning(); }

uint64_t ContentFingerprint(const Edit& edit) {
  Session& session = edit.session();
  if (!session.fingerprint) {
    // Unchanged, the document's bytes are the file's as read (the parse
    // keeps every byte): digested where they are, not copied first.
    const std::shared_ptr<const std::string>& read = session.document.shared_original();
    session.fingerprint = !session.dirty ? ContentDigest(read ? std::string_view(*read) : "")
                                         : ContentDigest(session.document.Text());
  }
  return *session.fingerprint;
}

std::optional<std::string> ReadString(const Edit& edit, std::string_view section,
                                      std::string_view key) {
  return edit.session().document.GetValue(section, key);
}

bool SectionHasContent(const Edit& edit, std::string_view section) {
  return edit.session().document.HasContent(section);
}

std::vector<std::string> ReadSectionLines(const Edit& edit, std::string_view section) {
  return edit.session().document.SectionLines(section).value_or(std::vector<std::string>{});
}

void VisitSections(const Edit& edit,
                   const std::function<void(std::string_view name, std::string_view body)>& visit) {
  edit.session().document.VisitFirstSections(visit);
}

std::shared_ptr<const std::string> SharedFileText(const Edit& edit) {
  return edit.session().document.shared_original();
}

std::vector<std::string> ListSectionNames(const Edit& edit) {
  return edit.session().document.SectionNames();
}

Status RemoveSectionWithContent(Edit& edit, std::string_view section, bool* removed) {
  Session& session = edit.session();
  *removed = session.document.RemoveSectionWithContent(section);
  if (*removed) session.Changed();
  return Status::Ok();
}

Status WriteSectionOfDeferredText(Edit& edit, std::string_view section,
                                  std::shared_ptr<const ini::DeferredText> text, size_t item) {
  Session& session = edit.session();
  Status replaced =
      session.document.ReplaceSectionWithDeferredText(section, std::move(text), item);
  if (replaced.ok()) session.Changed();
  return replaced;
}

Status WriteString(Edit& edit, std::string_view section, std::string_view key,
                   std::string_view value) {
  Session& session = edit.session();
  // Writing back the value a key already holds changes no byte: skip it.
  std::optional<std::string> current_value = session.document.GetValue(section, key);
  if (current_value && *current_value == value) return Status::Ok();
  Status set = session.document.SetValue(section, key, value);
  if (set.ok()) session.Changed();
  return set;
}

}  // namespace fltsim::profile
