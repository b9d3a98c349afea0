#include "import_completion.h"

#include <system_error>

#include "backup.h"
#include "path_text.h"
#include "private_files.h"
#include "user_trash.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

// Gives up on numbering a kept folder's name after this many taken in a row.
constexpr int kMaxBackupNames = 100;

bool Has(const fs::path& path, const FolderId& id) {
  FolderId found;
  return FolderIdentity(path, &found) && found == id;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string Shown(const fs::path& path) { return GenericPathText(path); }

// Whether a trash record names the removed `folder`: the trash may have
// taken it, or be about to, from its place beside the file.
bool Trashing(const ImportJournal& journal, const PlannedFolder& folder) {
  if (!journal.plan.trash || !folder.name.empty()) return false;
  for (const std::string& name : journal.trashing) {
    if (name == folder.replaced) return true;
  }
  return false;
}

Status IoFailure(const std::string& what, const std::error_code& error) {
  return Status::IoError(what + ": " + error.message());
}

// The staging folder, when there is one, must be this user's own.
Status CheckStaging(const ImportPlace& place) {
  if (!Exists(place.staging)) return Status::Ok();
  Status ours = CheckPrivateFolder(place.staging);
  if (ours.ok()) return ours;
  return Status::Invalid("the staging folder " + Shown(place.staging) + " " + ours.message());
}

// Removes the staging folder. Rolling back, its old/ must be empty: every
// folder of the user's went back before, and one that did not is kept.
Status RemoveStaging(const ImportPlace& place, bool rolling_back) {
  if (!Exists(place.staging)) return Status::Ok();
  std::error_code error;
  if (rolling_back) {
    for (fs::directory_iterator it(place.staging, error), end; !error && it != end;
         it.increment(error)) {
      std::error_code removed;
      if (it->path().filename() == "old") {
        fs::remove(it->path(), removed);  // only when empty
      } else {
        fs::remove_all(it->path(), removed);
      }
      if (removed) return IoFailure("cannot remove " + Shown(it->path()), removed);
    }
    if (error) return IoFailure("cannot read " + Shown(place.staging), error);
  }
  fs::remove_all(place.staging, error);
  if (error) return IoFailure("cannot remove " + Shown(place.staging), error);
  SyncFolder(place.aircraft);
  return Status::Ok();
}

Status RemoveJournal(const ImportPlace& place) {
  std::error_code error;
  fs::remove(place.journal, error);
  if (error) return IoFailure("cannot remove " + Shown(place.journal), error);
  SyncFolder(place.aircraft);
  return Status::Ok();
}

// Gives a replaced folder its backup name, BACKUP.NAME, or BACKUP.NAME.N
// when that is taken.
Status KeepFolder(const ImportPlace& place, const std::string& backup_name,
                  const PlannedFolder& folder, std::vector<KeptFolder>* kept) {
  std::string base = backup_name + "." + folder.replaced;
  Status moved;
  for (int number = 0; number < kMaxBackupNames; ++number) {
    std::string name = number == 0 ? base : base + "." + std::to_string(number);
    moved = MoveWithoutReplacing(place.Aside(folder.replaced), place.InAircraft(name));
    if (moved.ok()) {
      if (kept != nullptr) kept->push_back({folder.replaced, name});
      return moved;
    }
    if (moved.code() != Status::Code::kAlreadyExists) break;
  }
  return moved;
}

}  // namespace

ImportPlace::ImportPlace(const std::string& path) : file(path) {
  fs::path given = TextPath(path);
  file_name = PathText(given.filename());
  aircraft = given.parent_path();
  if (aircraft.empty()) aircraft = ".";
  journal = aircraft / TextPath("." + file_name + ".fltsim-import");
  staging = aircraft / TextPath("." + file_name + ".fltsim-staging");
}

Status RollBack(const ImportPlace& place, const ImportJournal& journal) {
  if (Status ours = CheckStaging(place); !ours.ok()) return ours;
  if (journal.planned && !journal.undone) {
    // Every folder is looked for first, so that one out of place changes nothing.
    for (const PlannedFolder& folder : journal.plan.folders) {
      if (!folder.name.empty() && !Has(place.InAircraft(folder.name), folder.id) &&
          !Has(place.Staged(folder.name), folder.id)) {
        return Status::Invalid("the folder " + folder.name +
                               " that the import staged is neither in place nor staged");
      }
      if (!folder.replaced.empty() && !Has(place.InAircraft(folder.replaced), folder.replaced_id) &&
          !Has(place.Aside(folder.replaced), folder.replaced_id)) {
        return Status::Invalid("the folder " + folder.replaced +
                               " that the import replaces is neither in place nor set aside");
      }
    }
    const std::vector<PlannedFolder>& folders = journal.plan.folders;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      if (!it->name.empty() && Has(place.InAircraft(it->name), it->id)) {
        Status moved = MoveWithoutReplacing(place.InAircraft(it->name), place.Staged(it->name));
        if (!moved.ok()) return moved;
      }
      if (!it->replaced.empty() && Has(place.Aside(it->replaced), it->replaced_id)) {
        Status moved =
            MoveWithoutReplacing(place.Aside(it->replaced), place.InAircraft(it->replaced));
        if (!moved.ok()) return moved;
      }
    }
    SyncFolder(place.aircraft);
    if (Status noted = AppendToPrivateFile(place.journal, kUndoneRecord); !noted.ok()) return noted;
  }
  if (Status removed = RemoveStaging(place, true); !removed.ok()) return removed;
  return RemoveJournal(place);
}

Status RollForward(const ImportPlace& place, const ImportJournal& journal,
                   std::vector<KeptFolder>* kept) {
  if (Status ours = CheckStaging(place); !ours.ok()) return ours;
  for (const PlannedFolder& folder : journal.plan.folders) {
    if (!folder.name.empty() && !Has(place.InAircraft(folder.name), folder.id)) {
      return Status::Invalid("the folder " + folder.name +
                             " that the import installed is not in place");
    }
    if (!folder.replaced.empty() && Has(place.InAircraft(folder.replaced), folder.replaced_id) &&
        !Trashing(journal, folder)) {
      return Status::Invalid("the folder " + folder.replaced +
                             " that the import replaced is in place again");
    }
  }
  if (journal.plan.backup && Exists(place.staging)) {
    std::string backup_name = journal.backup_name;
    if (Exists(place.FileCopy())) {
      std::string kept_as;
      Status named = KeepBackupAs(
          place.file,
          [&](const std::string& name) {
            std::string record = BackupRecord(PathText(TextPath(name).filename()));
            if (Status noted = AppendToPrivateFile(place.journal, record); !noted.ok())
              return noted;
            return MoveWithoutReplacing(place.FileCopy(), TextPath(name));
          },
          &kept_as);
      if (!named.ok()) return named;
      backup_name = PathText(TextPath(kept_as).filename());
    }
    for (const PlannedFolder& folder : journal.plan.folders) {
      if (folder.replaced.empty() || !Has(place.Aside(folder.replaced), folder.replaced_id))
        continue;
      if (backup_name.empty()) {
        return Status::Invalid("the backup of " + folder.replaced + " has no name to go with");
      }
      if (Status moved = KeepFolder(place, backup_name, folder, kept); !moved.ok()) return moved;
    }
  }
  if (journal.plan.trash) {
    // What a removal set aside (and --backup did not keep) goes to the
    // trash, where the user can restore it; it stays staged until it has.
    // The trash may take it from its place beside the file, where it is
    // restored to (user_trash.h): the trash record says it may be found
    // there.
    for (const PlannedFolder& folder : journal.plan.folders) {
      if (!folder.name.empty()) continue;
      fs::path item = place.Aside(folder.replaced);
      fs::path original = place.InAircraft(folder.replaced);
      if (!Has(item, folder.replaced_id)) {
        if (!Trashing(journal, folder) || !Has(original, folder.replaced_id)) continue;
        item = original;
      }
      if (!Trashing(journal, folder)) {
        Status noted = AppendToPrivateFile(place.journal, TrashRecord(folder.replaced));
        if (!noted.ok()) return noted;
      }
      Status trashed = MoveToTrash(item, original);
      if (!trashed.ok()) {
        fs::path waits = Has(original, folder.replaced_id) ? original : place.Aside("");
        return Status::IoError("cannot move " + folder.replaced + " to the trash: " +
                               trashed.message() + "; it waits in " + Shown(waits));
      }
    }
  }
  if (Status removed = RemoveStaging(place, false); !removed.ok()) return removed;
  return RemoveJournal(place);
}

}  // namespace fltsim::cli
