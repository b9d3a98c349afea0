// What every Edit does, whichever implementation holds the file: the checks
// before it is read, the read-only attribute around it, the hook before the
// first change and the package update after a write.
#include <utility>

#include "ini/text_encoding.h"
#include "package/written_file.h"
#include "platform/file_system.h"
#include "profile/profile.h"

namespace fltsim::profile {
namespace {

// One for the process, like the cache of variations: calls never run at the
// same time. (Not thread_local: a thread-local object with a destructor
// would keep the shared library from being unloaded.)
Status noted_package_failure;

void NotePackageUpdate(Status status) noexcept {
  if (!status.ok()) noted_package_failure = std::move(status);
}

}  // namespace

Status TakePackageFailure() noexcept { return std::exchange(noted_package_failure, Status::Ok()); }

Status CheckTextEncoding(const char* path, std::string_view bytes) {
  if (ini::DetectTextEncoding(bytes) == ini::TextEncoding::kEightBit) return Status::Ok();
  return Status::RefusedFile(std::string(path) + ": UTF-16 text, which fltsim does not edit");
}

Edit::Edit(const char* path, Checks checks) : path_(path) {
  if (path == nullptr) {
    status_ = Status::Invalid("no file path given");
    return;
  }
  session_.reset(OpenSession(path, checks, &status_));
  // Cleared once the file is held, and set again in the destructor, still
  // holding it, when nothing was written: a refused or idle call changes
  // nothing about the file.
  if (status_.ok() && checks == Checks::kWritable) {
    cleared_read_only_ = MakeSessionFileWritable(*session_, path);
  }
}

Edit::~Edit() {
  if (cleared_read_only_ && !wrote_) platform::RestoreReadOnly(path_);
}

Status Edit::Commit() {
  if (!status_.ok()) return status_;
  Status committed = CommitSession(*this);
  if (!committed.ok() || !wrote_) return committed;
  // The file is written: nothing here may make the edit fail, or its host
  // would take the file for unchanged.
  try {
    NotePackageUpdate(package::UpdatePackageOfWrittenFile(path_));
  } catch (...) {
    try {
      NotePackageUpdate(Status::IoError(std::string(path_) +
                                        ": its package's layout.json was not updated: out of "
                                        "memory or an internal fault"));
    } catch (...) {
      NotePackageUpdate(Status::IoError({}));  // a failure all the same, with no words
    }
  }
  return committed;
}

void Edit::set_before_change(std::function<Status()> hook) {
  before_change_ = std::move(hook);
  if (before_change_ && status_.ok()) read_fingerprint_ = ContentFingerprint(*this);
}

Status Edit::BeforeChange(std::optional<uint64_t> new_bytes) {
  if (!before_change_) return Status::Ok();
  if (new_bytes && *new_bytes == read_fingerprint_) return Status::Ok();
  // Taken out first: the hook runs once even if it fails, or writes itself.
  std::function<Status()> hook = std::move(before_change_);
  before_change_ = nullptr;
  return hook();
}

Status WriteString(Edit& edit, std::string_view section, std::string_view key,
                   std::string_view value) {
  // Asked first, whatever the name: the same value written back changes no
  // byte (the system's functions would still rewrite the file), and a value
  // read under a name that a write refuses (" fltsim.1") and left as it was
  // is no write.
  std::optional<std::string> current_value = ReadString(edit, section, key);
  if (current_value && *current_value == value) return Status::Ok();
  return SetString(edit, section, key, value);
}

std::string Edit::warning() const {
  return session_ != nullptr ? SessionWarning(*session_) : std::string();
}

}  // namespace fltsim::profile
