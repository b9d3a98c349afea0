#include "folder_install.h"

#include <random>
#include <system_error>

#include "ini/line_rules.h"
#include "path_text.h"

namespace fltsim::cli {

namespace fs = std::filesystem;

FolderInstall::FolderInstall(fs::path aircraft_folder, bool replace)
    : aircraft_folder_(std::move(aircraft_folder)), replace_(replace) {}

FolderInstall::~FolderInstall() {
  if (!kept_) Undo();
  std::error_code ignored;
  if (!staging_.empty()) fs::remove_all(staging_, ignored);
}

fs::path FolderInstall::Existing(const std::string& name) const {
  std::error_code error;
  for (fs::directory_iterator it(aircraft_folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (ini::NamesEqual(PathText(it->path().filename()), name)) return it->path();
  }
  return {};
}

Status FolderInstall::Check(const std::vector<FolderCopy>& folders) {
  for (const FolderCopy& folder : folders) {
    fs::path existing = Existing(folder.name);
    if (!existing.empty() && !replace_) {
      return Status::Invalid(GenericPathText(aircraft_folder_ / existing.filename()) +
                             " exists; --replace replaces it");
    }
  }
  return Status::Ok();
}

Status FolderInstall::Stage(const std::vector<FolderCopy>& folders) {
  if (folders.empty()) return Status::Ok();
  std::error_code error;
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100 && staging_.empty(); ++attempt) {
    fs::path candidate = aircraft_folder_ / (".fltsim-import-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) staging_ = candidate;
    if (error) {
      return Status::IoError("cannot write in " + PathText(aircraft_folder_) + ": " +
                             error.message());
    }
  }
  if (staging_.empty()) return Status::IoError("cannot create a staging folder");
  fs::create_directory(staging_ / "new", error);
  if (!error) fs::create_directory(staging_ / "old", error);
  if (error) {
    return Status::IoError("cannot write in " + PathText(staging_) + ": " + error.message());
  }
  for (const FolderCopy& folder : folders) {
    // Links were refused when the sources were read, so a plain copy
    // copies only files and folders.
    fs::copy(folder.from, staging_ / "new" / TextPath(folder.name), fs::copy_options::recursive,
             error);
    if (error) {
      return Status::IoError("cannot copy " + folder.shown + ": " + error.message() +
                             "; nothing was changed");
    }
    staged_names_.push_back(folder.name);
  }
  return Status::Ok();
}

Status FolderInstall::Install() {
  for (const std::string& name : staged_names_) {
    std::error_code error;
    if (fs::path existing = Existing(name); !existing.empty()) {
      Move aside{existing, staging_ / "old" / existing.filename()};
      fs::rename(aside.from, aside.to, error);
      if (error) {
        Undo();
        return Status::IoError("cannot replace " + PathText(existing) + ": " + error.message());
      }
      done_.push_back(aside);
    }
    Move in{staging_ / "new" / TextPath(name), aircraft_folder_ / TextPath(name)};
    fs::rename(in.from, in.to, error);
    if (error) {
      Undo();
      return Status::IoError("cannot move " + name + " into place: " + error.message());
    }
    done_.push_back(in);
  }
  return Status::Ok();
}

void FolderInstall::Undo() {
  for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
    std::error_code ignored;
    fs::rename(it->to, it->from, ignored);
  }
  done_.clear();
}

}  // namespace fltsim::cli
