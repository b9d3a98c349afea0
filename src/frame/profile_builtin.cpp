// Profile access through the project's own INI engine.
//
// A Session holds the parsed copy of one file for one edit. Sessions form a
// per-thread stack; an Edit of a path that is already open joins it.
#include <string>
#include <utility>

#include "base/fingerprint.h"
#include "frame/profile.h"
#include "frame/session_stack.h"
#include "ini/document.h"
#include "platform/file_system.h"

namespace fltsim::profile {

struct Session {
  std::string path;
  const char* path_argument = nullptr;
  // Held by the outermost edit from before the read until the session ends,
  // after the write: another process's edit of the file waits, and sees
  // this one's result.
  platform::FileLock lock;
  ini::Document document;
  Status status;  // how reading went
  bool dirty = false;
  bool wrote = false;
  int users = 0;  // the Edits sharing this session
  Session* outer = nullptr;
};

namespace {

thread_local Session* current = nullptr;

Session* FindOpen(const char* path) { return FindOpenSession(current, path); }

Session* OpenSession(const char* path) {
  auto* session = new Session;
  session->path = path;
  session->path_argument = path;
  std::string text;
  // A file that cannot be locked for any other reason (missing, no regular
  // file, a file system without locks) is left to the read, as before; one
  // that another process holds, or that a killed save left in a state the
  // lock could not undo, is neither read nor written by this edit.
  Status locked = session->lock.Acquire(path);
  bool refused = locked.code() == Status::Code::kBusy || (!locked.ok() && session->lock.held());
  Status read = refused ? locked : platform::ReadWholeFile(path, &text);
  if (read.ok()) {
    session->document = ini::Document::Parse(std::move(text));
  } else if (read.code() != Status::Code::kNotFound) {
    session->status = read;
  }
  PushSession(current, session);
  return session;
}

// Applies one change to the session: refused when the file could not be read.
template <typename Mutation>
Status Change(const char* path, Mutation&& change) {
  Edit edit(path);
  if (!edit.status().ok()) return edit.status();
  if (Status changed = change(); !changed.ok()) return changed;
  return edit.Commit();
}

Session& SessionOf(const char* path) { return *FindOpen(path); }

}  // namespace

Edit::Edit(const char* path) {
  session_ = FindOpen(path);
  joined_ = session_ != nullptr;
  if (!joined_) session_ = OpenSession(path);
  ++session_->users;
}

Edit::~Edit() {
  if (--session_->users > 0) return;
  // The outermost edit: drop the parsed copy, committed or not.
  UnlinkSession(current, session_);
  delete session_;
}

const Status& Edit::status() const { return session_->status; }

Status Edit::Commit() {
  if (joined_ || !session_->dirty) return Status::Ok();
  if (!session_->status.ok()) return session_->status;
  Status written =
      platform::ReplaceFileContents(session_->path.c_str(), session_->document.Pieces());
  if (written.ok()) {
    session_->dirty = false;
    session_->wrote = true;
  }
  return written;
}

bool Edit::wrote() const { return session_->wrote; }

bool EditIsOpen(const char* path) { return path != nullptr && FindOpen(path) != nullptr; }

uint64_t ContentFingerprint(const char* path) {
  Edit edit(path);
  return Fingerprint::Of(SessionOf(path).document.Pieces());
}

std::optional<std::string> ReadString(const char* path, std::string_view section,
                                      std::string_view key) {
  Edit edit(path);
  return SessionOf(path).document.GetValue(section, key);
}

bool SectionHasContent(const char* path, std::string_view section) {
  Edit edit(path);
  return SessionOf(path).document.HasContent(section);
}

std::vector<std::string> ReadSectionLines(const char* path, std::string_view section) {
  Edit edit(path);
  return SessionOf(path).document.SectionLines(section).value_or(std::vector<std::string>{});
}

void VisitSections(const char* path,
                   const std::function<void(std::string_view name, std::string_view body)>& visit) {
  Edit edit(path);
  // (The edit just opened or joined the session; the check is for the
  // compiler, which inlines the walk and cannot see that.)
  if (const Session* session = FindOpen(path); session != nullptr) {
    session->document.VisitFirstSections(visit);
  }
}

std::vector<std::string> ListSectionNames(const char* path) {
  Edit edit(path);
  return SessionOf(path).document.SectionNames();
}

Status RemoveSection(const char* path, std::string_view section) {
  return Change(path, [&] {
    Session& session = SessionOf(path);
    if (session.document.RemoveSection(section)) session.dirty = true;
    return Status::Ok();
  });
}

Status RemoveSectionWithContent(const char* path, std::string_view section, bool* removed) {
  *removed = false;
  return Change(path, [&] {
    Session& session = SessionOf(path);
    *removed = session.document.RemoveSectionWithContent(section);
    if (*removed) session.dirty = true;
    return Status::Ok();
  });
}

Status WriteSection(const char* path, std::string_view section, std::string_view text) {
  return Change(path, [&] {
    // The engine takes the CR LF text whole: it checks and converts the
    // lines in one scan, without splitting them out first.
    Session& session = SessionOf(path);
    Status replaced = session.document.ReplaceSectionText(section, text);
    if (replaced.ok()) session.dirty = true;
    return replaced;
  });
}

Status WriteSectionOfCheckedLines(const char* path, std::string_view section,
                                  std::string_view text) {
  return Change(path, [&] {
    Session& session = SessionOf(path);
    Status replaced = session.document.ReplaceSectionTextOfCheckedLines(section, text);
    if (replaced.ok()) session.dirty = true;
    return replaced;
  });
}

Status WriteString(const char* path, std::string_view section, std::string_view key,
                   std::string_view value) {
  return Change(path, [&] {
    Session& session = SessionOf(path);
    // Writing back the value a key already holds changes no byte: skip it.
    std::optional<std::string> current_value = session.document.GetValue(section, key);
    if (current_value && *current_value == value) return Status::Ok();
    Status set = session.document.SetValue(section, key, value);
    if (set.ok()) session.dirty = true;
    return set;
  });
}

}  // namespace fltsim::profile
