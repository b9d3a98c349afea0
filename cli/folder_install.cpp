/*
 * Carries out the disk side of the transaction by moving whole folders between the aircraft's
 * folder and the staging folder's new/ and old/. Begin, Stage, Plan, Install, Committed and Finish
 * build on each other in that order; a removal goes from Begin to PlanRemoval without Stage. Both
 * planning methods turn names into a list of folders, WritePlan puts it in the journal on disk and
 * then in journal_, and Install follows that list alone. When a step fails and the caller just
 * returns, the destructor reads journal_ to choose between rolling back and rolling forward.
 */
#include "folder_install.h"

#include <algorithm>
#include <system_error>

#include "core_api/basics.h"
#include "core_api/file_services.h"
#include "core_api/reading_rules.h"
#include "json_writer.h"
#include "path_text.h"
#include "private_files.h"
#include "quoted_text.h"
#include "sim_value.h"

namespace fltsim::cli {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& path) { return GenericPathText(path); }

// Whether the variation's texture= (for a texture.T folder) or model= (for
// model.M) names the folder `folder`, as the simulator finds it: letter
// case ignored, without quotes or a trailing "; comment".
bool UsesFolder(const FltSimEntry& entry, const std::string& folder) {
  // Folded only for the prefix tests, so that Texture.Red counts as a texture folder; a name with
  // neither prefix is used by no variation.
  std::string folded = ini::FoldName(folder);
  const std::string* value = nullptr;
  std::string kind;
  if (folded.rfind("texture.", 0) == 0) {
    value = &entry.texture;
    kind = "texture.";
  } else if (folded.rfind("model.", 0) == 0) {
    value = &entry.model;
    kind = "model.";
  } else {
    return false;
  }
  std::string_view spelled = ini::TrimBlanks(*value);
  std::string bare = SimValue(spelled);
  // The value is tried stripped and as written: texture="Red" ; night matches the folder
  // texture.Red by the first test. The checks for empty keep a blank value from matching a folder
  // named just "texture.".
  return (!bare.empty() && ini::NamesEqual(kind + bare, folder)) ||
         (!spelled.empty() && ini::NamesEqual(kind + std::string(spelled), folder));
}

// An "already exists" status passes through unchanged; any other failure becomes an IoError that
// names the folder.
Status CannotWrite(const fs::path& folder, const Status& why) {
  return Status(why.code() == Status::Code::kAlreadyExists
                    ? why
                    : Status::IoError("cannot write in " + Shown(folder) + ": " + why.message()));
}

}  // namespace

FolderInstall::FolderInstall(const std::string& path) : place_(path) {}

FolderInstall::~FolderInstall() {
  // Nothing to do before Begin has made the staging folder, or after Finish or Undo has had its
  // one try. The results below are dropped because a destructor has no caller to report to.
  if (!begun_ || ended_) return;
  if (journal_.committed) {
    (void)RollForward(place_, journal_, &kept_);
  } else {
    (void)RollBack(place_, journal_);
  }
}

fs::path FolderInstall::unpack_folder() const { return begun_ ? place_.Unpacked() : fs::path(); }
fs::path FolderInstall::staging_folder() const { return begun_ ? place_.staging : fs::path(); }

// Lists the folder instead of probing a path, so letter case is ignored even on a case-sensitive
// file system and the result is spelt as on disk: asking for texture.red can return Texture.Red.
fs::path FolderInstall::Existing(const std::string& name) const {
  std::error_code error;
  for (fs::directory_iterator it(place_.aircraft, error), end; !error && it != end;
       it.increment(error)) {
    if (ini::NamesEqual(PathText(it->path().filename()), name)) return it->path();
  }
  return {};
}

Status FolderInstall::Begin() {
  // The journal first: from the moment the staging folder exists, the next
  // command can tell that it is ours and remove it.
  if (Status created = CreatePrivateFile(place_.journal, JournalHeader(place_.file_name));
      !created.ok()) {
    return CannotWrite(place_.aircraft, created);
  }
  // The journal's entry is synced before the staging folder is made, to keep the order on disk the
  // same as here.
  SyncFolder(place_.aircraft);
  Status made = MakePrivateFolder(place_.staging);
  if (!made.ok()) {
    std::error_code ignored;
    // This import made no staging folder, so its journal must go: left behind, it would make the
    // next command take a folder that was there before for ours.
    fs::remove(place_.journal, ignored);
    if (made.code() == Status::Code::kAlreadyExists) {
      return Status::AlreadyExists(Shown(place_.staging) +
                                   " exists, and no import journal says what it holds; "
                                   "nothing was changed (remove it to import)");
    }
    return CannotWrite(place_.aircraft, made);
  }
  // Set before the subfolders are made, so that a failure among them is already cleaned up by the
  // destructor.
  begun_ = true;
  std::error_code error;
  for (const fs::path& inside : {place_.Staged(""), place_.Aside(""), place_.Unpacked()}) {
    if (!fs::create_directory(inside, error) || error) {
      return Status::IoError("cannot write in " + Shown(place_.staging) + ": " + error.message());
    }
  }
  return Status::Ok();
}

Status FolderInstall::Check(const std::vector<FolderCopy>& folders,
                            const std::vector<Variation>& variations,
                            const std::vector<std::string>& imported_titles, bool replace) {
  // Only names already taken matter here. The test for use by another variation comes before the
  // one for `replace`, so --replace cannot override it.
  for (const FolderCopy& folder : folders) {
    fs::path existing = Existing(folder.name);
    if (existing.empty()) continue;
    // The name as spelt on disk, for the messages and the comparison with the variations.
    std::string name = PathText(existing.filename());
    for (const Variation& variation : variations) {
      if (!UsesFolder(variation.entry, name)) continue;
      if (std::any_of(imported_titles.begin(), imported_titles.end(), [&](const std::string& title) {
            return SameSimTitle(title, variation.entry.title);
          })) {
        continue;  // replaced by this import, folder and all
      }
      return Status::Invalid(Shown(place_.InAircraft(name)) + " exists and is the folder of [" +
                             variation.section + "] " + QuotedText(variation.entry.title) +
                             ", which this import does not replace; a folder another variation "
                             "uses is never replaced");
    }
    if (!replace) {
      return Status::Invalid(Shown(place_.InAircraft(name)) + " exists; --replace replaces it");
    }
    // The id itself is not used; the call only tells a folder from something else of that name.
    FolderId id;
    if (!FolderIdentity(existing, &id)) {
      return Status::Invalid(Shown(place_.InAircraft(name)) +
                             " exists and is not a folder; it is never replaced");
    }
  }
  return Status::Ok();
}

Status FolderInstall::Stage(const std::vector<FolderCopy>& folders) {
  for (const FolderCopy& folder : folders) {
    fs::path into = place_.Staged(folder.name);
    Status staged;
    if (folder.in_staging) {
      // What an archive unpacked is inside the staging folder already, so it is moved rather than
      // copied a second time.
      staged = MoveWithoutReplacing(folder.from, into);
    } else {
      // Links were refused when the sources were read, so a plain copy
      // copies only files and folders.
      std::error_code error;
      fs::copy(folder.from, into, fs::copy_options::recursive, error);
      if (error) staged = Status::IoError(error.message());
    }
    if (!staged.ok()) {
      return Status::IoError("cannot copy " + folder.shown + ": " + staged.message() +
                             "; nothing was changed");
    }
    // Recorded only once the folder is whole in new/; Plan takes its names from this list.
    staged_.push_back(folder.name);
  }
  return Status::Ok();
}

Status FolderInstall::Plan(uint64_t old_digest, uint64_t new_digest, bool backup) {
  ImportPlan plan{old_digest, new_digest, backup, false, {}};
  for (const std::string& name : staged_) {
    PlannedFolder folder{name, {}, {}, {}};
    // Identified while it is still in new/, before Install moves it.
    if (!FolderIdentity(place_.Staged(name), &folder.id)) {
      return Status::IoError("cannot find the staged " + name + "; nothing was changed");
    }
    // Looked up again rather than carried over from Check, so the plan names what is there now.
    // The spelling on disk is kept: when texture.red replaces Texture.Red, Install must move
    // Texture.Red aside.
    if (fs::path existing = Existing(name); !existing.empty()) {
      folder.replaced = PathText(existing.filename());
      if (!FolderIdentity(existing, &folder.replaced_id)) {
        return Status::Invalid(Shown(existing) +
                               " exists and is not a folder; it is never replaced");
      }
    }
    plan.folders.push_back(std::move(folder));
  }
  return WritePlan(std::move(plan));
}

Status FolderInstall::PlanRemoval(uint64_t old_digest, uint64_t new_digest, bool backup,
                                  bool trash, const std::vector<std::string>& names) {
  ImportPlan plan{old_digest, new_digest, backup, trash, {}};
  for (const std::string& name : names) {
    // The name stays empty, which tells Install that nothing takes the folder's place.
    PlannedFolder folder{{}, {}, {}, {}};
    fs::path existing = Existing(name);
    if (existing.empty() || !FolderIdentity(existing, &folder.replaced_id)) {
      return Status::NotFound("cannot find the folder " + name + "; nothing was changed");
    }
    folder.replaced = PathText(existing.filename());
    plan.folders.push_back(std::move(folder));
  }
  return WritePlan(std::move(plan));
}

Status FolderInstall::WritePlan(ImportPlan plan) {
  uint64_t old_digest = plan.old_digest;
  // A backup is dropped when nothing would change: equal digests and no folders. Equal digests
  // with one folder still keep it.
  plan.backup = plan.backup && (plan.new_digest != old_digest || !plan.folders.empty());
  if (plan.backup) {
    // The file as it is now, named as its backup only once the import is
    // committed: undone, the import leaves no backup behind.
    std::string bytes;
    if (Status read = platform::ReadWholeFile(place_.file.c_str(), &bytes); !read.ok()) {
      return Status::IoError("cannot keep the backup: " + read.message());
    }
    // The digest was taken from the edit, so bytes that differ from it mean the file changed on
    // disk since; a copy of them would not be the backup of what is being replaced.
    if (ContentDigest(bytes) != old_digest) {
      return Status::Busy(
          "changed by another program while it was imported into; nothing was changed");
    }
    if (Status copied = CreatePrivateFile(place_.FileCopy(), bytes); !copied.ok()) {
      return Status::IoError("cannot keep the backup: " + copied.message());
    }
    std::error_code ignored;  // a backup that stays private is still a backup
    fs::permissions(place_.FileCopy(), fs::status(TextPath(place_.file), ignored).permissions(),
                    ignored);
  }
  // Written after the backup copy, so a plan in the journal that asks for a backup has its copy
  // beside it. journal_ follows only when the write succeeded, so memory never claims a plan the
  // disk lacks.
  if (Status written = AppendToPrivateFile(place_.journal, PlanRecord(plan)); !written.ok()) {
    return written;
  }
  journal_.planned = true;
  journal_.plan = std::move(plan);
  return Status::Ok();
}

Status FolderInstall::Install() {
  // The old folder goes aside first, since the move into place refuses a name that is taken. A
  // failure part way returns with some folders moved; putting them back is left to Undo or the
  // destructor.
  for (const PlannedFolder& folder : journal_.plan.folders) {
    if (!folder.replaced.empty()) {
      Status aside =
          MoveWithoutReplacing(place_.InAircraft(folder.replaced), place_.Aside(folder.replaced));
      if (!aside.ok()) {
        return Status::IoError("cannot replace " + folder.replaced + ": " + aside.message());
      }
    }
    if (folder.name.empty()) continue;  // only removed
    Status in = MoveWithoutReplacing(place_.Staged(folder.name), place_.InAircraft(folder.name));
    if (!in.ok()) {
      return Status::IoError("cannot move " + folder.name + " into place: " + in.message());
    }
  }
  // The folders are where the plan puts them before the file says so.
  SyncFolder(place_.aircraft);
  // A rename changes two folders, so new/, which the folders left, and old/, which they entered,
  // are synced too.
  SyncFolder(place_.Staged(""));
  SyncFolder(place_.Aside(""));
  return Status::Ok();
}

Status FolderInstall::Committed() {
  Status noted = AppendToPrivateFile(place_.journal, kCommittedRecord);
  // Without the record the file's new bytes tell the next command that the
  // import was committed, unless they are its old bytes too: then it must
  // be undone.
  journal_.committed = noted.ok() || journal_.plan.new_digest != journal_.plan.old_digest;
  return journal_.committed ? Status::Ok() : noted;
}

Status FolderInstall::Finish() {
  // Set before the attempt, so that the destructor does not repeat it if it fails; Undo does the
  // same.
  ended_ = true;
  return RollForward(place_, journal_, &kept_);
}

Status FolderInstall::Undo() {
  ended_ = true;
  return RollBack(place_, journal_);
}

// Taken from the plan in memory, so it is empty until Plan or PlanRemoval succeeds; folders that
// replace nothing are left out.
std::vector<std::string> FolderInstall::replaced() const {
  std::vector<std::string> names;
  for (const PlannedFolder& folder : journal_.plan.folders) {
    if (!folder.replaced.empty()) names.push_back(folder.replaced);
  }
  return names;
}

}  // namespace fltsim::cli
