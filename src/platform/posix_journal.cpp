#include "platform/posix_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix_calls.h"
#include "platform/posix_io.h"
#include "platform/posix_side_files.h"

namespace fltsim::platform {
namespace {

// The first word of every journal, with the space after it.
constexpr std::string_view kMagic = "fltsim-journal ";
#define FLTSIM_JOURNAL_HEADER "fltsim-journal 1 device=%jx inode=%jx length=%zu path-length=%zu fnv1a64="

uint64_t Checksum(std::string_view path, std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (std::string_view part : {path, bytes}) {
    for (char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

std::string HeaderOf(const struct stat& file, const std::string& path, std::string_view original) {
  char line[256];
  int length = 0;
  std::snprintf(line, sizeof line, FLTSIM_JOURNAL_HEADER "%016" PRIx64 "%n", static_cast<uintmax_t>(file.st_dev),
                static_cast<uintmax_t>(file.st_ino), original.size(), path.size(),
                Checksum(path, original), &length);
  return std::string(line, static_cast<size_t>(length)) + "\n";
}

struct Journal {
  enum class Kind { kForeign, kIncomplete, kComplete };
  Kind kind = Kind::kForeign;
  uintmax_t device = 0;
  uintmax_t inode = 0;
  std::string_view path;
  std::string_view old_bytes;
};

Journal Parse(std::string_view bytes) {
  Journal journal;
  if (bytes.size() < kMagic.size()) {
    // An empty file, or a header cut short in its first word.
    if (kMagic.starts_with(bytes)) journal.kind = Journal::Kind::kIncomplete;
    return journal;
  }
  if (!bytes.starts_with(kMagic)) return journal;
  journal.kind = Journal::Kind::kIncomplete;
  size_t end_of_header = bytes.find('\n');
  if (end_of_header == std::string_view::npos || end_of_header > 200) return journal;
  std::string header(bytes.substr(0, end_of_header));
  size_t length = 0;
  size_t path_length = 0;
  uint64_t checksum = 0;
  int parsed = -1;
  if (std::sscanf(header.c_str(), FLTSIM_JOURNAL_HEADER "%16" SCNx64 "%n", &journal.device, &journal.inode, &length,
                  &path_length, &checksum, &parsed) != 5 ||
      static_cast<size_t>(parsed) != header.size()) {
    return journal;
  }
  std::string_view rest = bytes.substr(end_of_header + 1);
  if (path_length > rest.size() || rest.size() - path_length != length) return journal;
  journal.path = rest.substr(0, path_length);
  journal.old_bytes = rest.substr(path_length);
  if (Checksum(journal.path, journal.old_bytes) != checksum) return journal;
  journal.kind = Journal::Kind::kComplete;
  return journal;
}

// A directory where this process may not create the journal.
bool CannotCreateThere(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

Status WriteBack(const std::string& target, const struct stat& file, std::string_view old_bytes,
                 const std::string& journal) {
  auto failed = [&](int error) {
    return Status::IoError(target + ": cannot write back its old contents from " + journal +
                           " (a save of it was cut short): " + std::strerror(error));
  };
  FileDescriptor fd(SaveCalls().open_for_writing(target.c_str()));
  if (fd.get() < 0) return failed(errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return failed(errno);
  if (opened.st_dev != file.st_dev || opened.st_ino != file.st_ino) return failed(ESTALE);
  if (::lseek(fd.get(), 0, SEEK_SET) != 0 || !WriteAll(fd.get(), old_bytes) ||
      SaveCalls().ftruncate(fd.get(), static_cast<off_t>(old_bytes.size())) != 0 ||
      SaveCalls().fsync(fd.get()) != 0) {
    return failed(errno);
  }
  (void)fd.Close();
  return Status::Ok();
}

// Applies or clears the journal at `path`, if there is one. `by_inode`: the
// per-user journal, whose name says nothing of the path it belongs to.
Status Recover(const std::string& path, const std::string& target, const struct stat& file,
               bool by_inode) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return Status::Ok();  // none (or a link: not ours)
  struct stat status {};
  std::string bytes;
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Status::Ok();
  if (!ReadToEnd(fd.get(), &bytes)) return ErrnoStatus(path, errno);
  Journal journal = Parse(bytes);
  if (journal.kind == Journal::Kind::kForeign) return Status::Ok();
  // A journal of another file (this one was replaced since, or its inode
  // number was reused) must not be applied to this one.
  bool belongs = journal.device == static_cast<uintmax_t>(file.st_dev) &&
                 journal.inode == static_cast<uintmax_t>(file.st_ino) &&
                 (!by_inode || journal.path == target);
  if (journal.kind == Journal::Kind::kComplete && belongs) {
    if (Status restored = WriteBack(target, file, journal.old_bytes, path); !restored.ok()) {
      return restored;
    }
  }
  // Written back, cut short before the target was touched, or stale. One
  // that stays is applied again by the next call, which changes nothing.
  (void)RemoveJournal(path);
  return Status::Ok();
}

}  // namespace

Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string* journal) {
  std::string path = JournalPathFor(target);
  FileDescriptor fd(SaveCalls().create_exclusive(path.c_str(), 0600));
  if (fd.get() < 0 && CannotCreateThere(errno)) {
    path = FallbackJournalPath(file.st_dev, file.st_ino);
    if (path.empty()) {
      return Status::IoError(target + ": cannot keep a journal for writing it in place: " +
                             DirectoryOf(target) +
                             " is not writable, and neither XDG_STATE_HOME nor HOME is set");
    }
    if (!MakeFallbackJournalDirectory()) return ErrnoStatus(DirectoryOf(path), errno);
    fd.Reset(SaveCalls().create_exclusive(path.c_str(), 0600));
  }
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      return Status::IoError(target + ": cannot write it in place: " + path +
                             " is in the way (not written by fltsim, or another save is under way)");
    }
    return ErrnoStatus(path, errno);
  }
  auto fail = [&](int error) {
    (void)SaveCalls().unlink(path.c_str());
    return ErrnoStatus(path, error);
  };
  std::string header = HeaderOf(file, target, original);
  if (!WritePieces(fd.get(), {header, target, original})) return fail(errno);
  if (SaveCalls().fsync(fd.get()) != 0) return fail(errno);
  (void)fd.Close();  // flushed: a complaint from close loses nothing
  if (!SyncDirectory(DirectoryOf(path))) return fail(errno);
  *journal = path;
  return Status::Ok();
}

bool RemoveJournal(const std::string& journal) {
  if (SaveCalls().unlink(journal.c_str()) != 0) return false;
  SyncDirectoryBestEffort(DirectoryOf(journal));
  return true;
}

Status RecoverFromJournal(const std::string& target, const struct stat& file) {
  if (Status beside = Recover(JournalPathFor(target), target, file, false); !beside.ok()) {
    return beside;
  }
  std::string fallback = FallbackJournalPath(file.st_dev, file.st_ino);
  return fallback.empty() ? Status::Ok() : Recover(fallback, target, file, true);
}

}  // namespace fltsim::platform
