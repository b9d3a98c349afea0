// Profile access through the project's own INI engine: a session holds the
// parsed copy of the file for one edit.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/content_digest.h"
#include "ini/document.h"
#include "platform/file_system.h"
#include "profile/profile.h"

namespace fltsim::profile {

struct Session {
  // Held from before the read until the session ends, after the write:
  // another process's edit of the file waits, and sees this one's result.
  platform::FileLock lock;
  // The file as the edit holds it: parsed when first read, so that a
  // rewrite's new text, which often nothing reads again, is not indexed.
  std::shared_ptr<const std::string> unparsed;
  ini::Document parsed;
  bool dirty = false;
  std::optional<uint64_t> fingerprint;  // of the bytes as they are now

  ini::Document& document() {
    if (unparsed) parsed = ini::Document::Parse(std::move(unparsed));
    unparsed.reset();
    return parsed;
  }
  // The bytes as the edit holds them, when they are one text already
  // (unedited since read or given).
  const std::string* WholeText() {
    if (unparsed) return unparsed.get();
    return parsed.edited() ? nullptr : parsed.text().get();
  }
  Status Changed(Status status) {
    if (status.ok()) {
      dirty = true;
      fingerprint.reset();
    }
    return status;
  }
};

Session* OpenSession(const char* path, Checks checks, Status* status) {
  // Owned until it is handed over: a read that throws (a file larger than
  // memory) must still release the lock.
  auto session = std::make_unique<Session>();
  std::string text;
  // The open check is made by the lock, through the open it holds the file
  // by, and its failure is the edit's. Without it, a file that cannot be
  // locked for any other reason (missing, no regular file, a file system
  // without locks) is left to the read; one that another process holds, or
  // that a killed save left in a state the lock could not undo, is neither
  // read nor written by this edit.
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
  if (read.ok()) read = CheckTextEncoding(path, text);
  if (read.ok()) {
    session->unparsed = std::make_shared<const std::string>(std::move(text));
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
  // Unedited since it was parsed (a rewrite gave it the new file whole),
  // the document's text is the file to write as it is.
  std::string built;
  const std::string* whole = session.WholeText();
  if (whole == nullptr) built = session.document().Text();
  Status written = platform::ReplaceFileContents(edit.path(), whole != nullptr ? *whole : built,
                                                 &session.lock.read_state());
  if (!written.ok()) return written;
  session.dirty = false;
  edit.note_written();
  // From now on the edit holds the bytes written as one text, as if read.
  if (whole == nullptr) {
    session.unparsed = std::make_shared<const std::string>(std::move(built));
    session.parsed = ini::Document();
  }
  return written;
}

bool MakeSessionFileWritable(Session& session, const char* path) {
  return session.lock.MakeWritable(path);
}

std::string SessionWarning(const Session& session) { return session.lock.warning(); }

uint64_t ContentFingerprint(const Edit& edit) {
  Session& session = edit.session();
  if (!session.fingerprint) {
    // Unedited bytes are digested where they are, not copied first.
    const std::string* whole = session.WholeText();
    session.fingerprint =
        whole != nullptr ? ContentDigest(*whole) : ContentDigest(session.document().Text());
  }
  return *session.fingerprint;
}

std::optional<std::string> ReadString(const Edit& edit, std::string_view section,
                                      std::string_view key) {
  return edit.session().document().GetValue(section, key);
}

bool SectionHasContent(const Edit& edit, std::string_view section) {
  return edit.session().document().HasContent(section);
}

std::vector<std::string> ReadSectionLines(const Edit& edit, std::string_view section) {
  return edit.session().document().SectionLines(section).value_or(std::vector<std::string>{});
}

void VisitSections(const Edit& edit,
                   const std::function<void(std::string_view name, std::string_view body)>& visit) {
  edit.session().document().VisitFirstSections(visit);
}

std::shared_ptr<const std::string> CurrentText(const Edit& edit) {
  Session& session = edit.session();
  if (session.unparsed) return session.unparsed;
  const ini::Document& document = session.document();
  return document.edited() ? std::make_shared<const std::string>(document.Text()) : document.text();
}

std::shared_ptr<const std::string> SharedFileText(const Edit& edit) {
  Session& session = edit.session();
  return session.unparsed ? session.unparsed : session.document().text();
}

void VisitSectionNames(const Edit& edit, const std::function<void(std::string_view name)>& visit) {
  edit.session().document().VisitSectionNames(visit);
}

Status RemoveSectionWithContent(Edit& edit, std::string_view section, bool* removed) {
  *removed = edit.session().document().RemoveSectionWithContent(section);
  return *removed ? edit.session().Changed(Status::Ok()) : Status::Ok();
}

std::string NewLineEnding(const Edit& edit) {
  return std::string(edit.session().document().line_ending());
}

Status WriteSectionText(Edit& edit, std::string_view section, std::string_view text) {
  Session& session = edit.session();
  return session.Changed(session.document().ReplaceSectionTextOfCheckedLines(section, text));
}

std::string TextForNewSections(Edit& edit, size_t room) {
  Session& session = edit.session();
  std::string text = session.document().TextForNewSections(room);
  // Let go of the old sections (their text stays as long as the cache holds
  // it): the new file's text is about to be laid out.
  session.parsed = ini::Document();
  return text;
}

Status AdoptText(Edit& edit, std::shared_ptr<const std::string> text, size_t) {
  edit.session().unparsed = std::move(text);
  return edit.session().Changed(Status::Ok());
}

Status SetString(Edit& edit, std::string_view section, std::string_view key,
                 std::string_view value) {
  Session& session = edit.session();
  return session.Changed(session.document().SetValue(section, key, value));
}

}  // namespace fltsim::profile
