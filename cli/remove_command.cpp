// remove: a livery whole, its variation and the texture folder that no
// other variation of the file uses, as one change (folder_install.h): if
// any part fails, or remove is killed, neither the file nor the folder
// changes, once the next fltsim command on the file has run. The folder
// goes to the user's trash (user_trash.h), so that it can be restored.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "change_report.h"
#include "commands.h"
#include "core_api/file_edit.h"
#include "core_api/reading_rules.h"
#include "exit_codes.h"
#include "file_change.h"
#include "folder_install.h"
#include "json_writer.h"
#include "path_text.h"
#include "quoted_text.h"
#include "sim_value.h"
#include "user_trash.h"
#include "variation_choice.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

const char kRemoveHelp[] =
    "usage: fltsim remove FILE VARIATION [--purge] [--section fltsim.N] [--dry-run] ...\n"
    "\n"
    "Removes a livery whole: the variation and its texture.T folder beside FILE, as\n"
    "one change. The folder goes to the user's trash (the Recycle Bin on Windows),\n"
    "from where it can be restored; a folder that another variation of FILE uses\n"
    "stays, and the message says which one keeps it. delete removes the variation\n"
    "only. VARIATION is its title (matched exactly, else without quotes and a\n"
    "trailing \"; comment\"), or give --section fltsim.N instead.\n"
    "\n"
    "  --purge     delete the folder instead of moving it to the trash\n";

// What happens to the removed variation's texture folder.
struct FolderFate {
  enum class What { kNone, kMissing, kShared, kGoes } what = What::kNone;
  std::string name;    // texture.T, as beside the file when it is there
  std::string keeper;  // [fltsim.N] "TITLE" that keeps it, when shared
};

// A texture value that names one folder beside the file.
bool NamesOneFolder(const std::string& value) {
  return !value.empty() && value != "." && value != ".." &&
         value.find_first_of("/\\:") == std::string::npos && value.find('\0') == std::string::npos;
}

FolderFate DecideFolder(const std::vector<Variation>& variations, const Variation& removed,
                        const FolderInstall& install) {
  FolderFate fate;
  std::string value = SimValue(removed.entry.texture);
  if (!NamesOneFolder(value)) return fate;  // the aircraft's own textures, or no folder of its own
  fate.name = "texture." + value;
  for (const Variation& other : variations) {
    if (other.section == removed.section) continue;
    if (ini::NamesEqual("texture." + SimValue(other.entry.texture), fate.name)) {
      fate.what = FolderFate::What::kShared;
      fate.keeper = "[" + other.section + "] " + QuotedText(other.entry.title);
      return fate;
    }
  }
  std::filesystem::path existing = install.Existing(fate.name);
  if (existing.empty() || !std::filesystem::is_directory(existing)) {
    fate.what = FolderFate::What::kMissing;
    return fate;
  }
  fate.name = PathText(existing.filename());
  fate.what = FolderFate::What::kGoes;
  return fate;
}

// What the message says of the folder, after "removed TITLE from [SECTION]".
std::string FolderNote(const FolderFate& fate, bool purge, const std::vector<KeptFolder>& kept) {
  switch (fate.what) {
    case FolderFate::What::kNone:
      return "; it has no texture folder of its own";
    case FolderFate::What::kMissing:
      return "; its folder " + fate.name + " was not there";
    case FolderFate::What::kShared:
      return "; " + fate.name + " stays: " + fate.keeper + " uses it too";
    case FolderFate::What::kGoes:
      break;
  }
  if (!kept.empty()) return " and kept " + fate.name + " as " + kept.front().as;
  return purge ? " and deleted " + fate.name : " and moved " + fate.name + " to the trash";
}

const char* FateName(const FolderFate& fate, bool purge, bool kept) {
  switch (fate.what) {
    case FolderFate::What::kNone:
      return "none";
    case FolderFate::What::kMissing:
      return "missing";
    case FolderFate::What::kShared:
      return "shared";
    case FolderFate::What::kGoes:
      break;
  }
  return kept ? "kept" : purge ? "deleted" : "trashed";
}

}  // namespace

int RunRemove(const Words& words) {
  Arguments arguments =
      Arguments::Parse(words, WithChangeOptions({{"purge", false}, kSectionOption}));
  if (arguments.help()) {
    std::string help = std::string(kRemoveHelp) + kChangeOptionsHelp;
    std::fwrite(help.data(), 1, help.size(), stdout);
    return kExitOk;
  }
  const FileVariationArguments taken = FileAndVariationFrom(arguments);
  const std::string& path = taken.path;
  const VariationChoice& choice = taken.choice;
  const bool purge = arguments.flag("purge");
  ChangeOptions options = ChangeOptions::From(arguments);
  const bool backup = options.backup;
  // With a folder to remove, the change keeps the backups itself, the
  // folder's too, and only once it is committed. Whether one goes is read
  // first, and again within the edit.
  bool folder_goes = false;
  {
    std::vector<Variation> variations;
    const Variation* chosen = nullptr;
    FolderInstall look(path);
    folder_goes = ReadVariations(path.c_str(), &variations).ok() &&
                  ChooseVariation(variations, choice, &chosen).ok() &&
                  DecideFolder(variations, *chosen, look).what == FolderFate::What::kGoes;
  }
  if (folder_goes && !options.dry_run) options.backup = false;

  ChangeReport report;
  FolderFate dry_fate;
  int status = RunChange(
      path, options,
      [&](profile::Edit& edit) {
        std::vector<Variation> variations;
        if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
        const Variation* chosen = nullptr;
        if (Status found = ChooseVariation(variations, choice, &chosen); !found.ok()) return found;
        const std::string title = chosen->entry.title;
        const std::string section = chosen->section;
        FolderInstall install(path);  // ends while `edit` holds the file
        FolderFate fate = DecideFolder(variations, *chosen, install);
        const bool goes = fate.what == FolderFate::What::kGoes;
        if (goes && !purge && !options.dry_run) {
          if (Status trash = PrepareTrash(ImportPlace(path).aircraft); !trash.ok()) {
            return Status::Invalid("cannot move " + fate.name +
                                   " to the trash: " + trash.message() + "; nothing was changed");
          }
        }
        if (goes != folder_goes && !options.dry_run) {
          return Status::Busy("changed by another program while it was read; nothing was changed");
        }
        if (goes && !options.dry_run) {
          if (Status begun = install.Begin(); !begun.ok()) return begun;
        }
        uint64_t old_digest = profile::ContentFingerprint(edit);
        if (Status deleted = core_api::DeleteVariation(edit, title); !deleted.ok()) return deleted;
        std::vector<KeptFolder> kept;
        if (options.dry_run) {
          dry_fate = fate;
        } else if (goes) {
          Status planned = install.PlanRemoval(old_digest, profile::ContentFingerprint(edit),
                                               backup, !purge, {fate.name});
          if (!planned.ok()) return planned;
          if (Status aside = install.Install(); !aside.ok()) return aside;
          // The commit point: a failure before it is undone by `install`.
          if (Status committed = edit.Commit(); !committed.ok()) return committed;
          if (Status noted = install.Committed(); !noted.ok()) {
            (void)install.Undo();
            return noted;
          }
          if (Status finished = install.Finish(); !finished.ok()) {
            return Status::IoError("removed, but cannot finish: " + finished.message() +
                                   "; the next fltsim command on the file finishes it");
          }
          kept = install.kept();
        }
        report.line = "removed " + QuotedText(title) + " from [" + section + "]" +
                      FolderNote(fate, purge, kept);
        const char* fate_name = FateName(fate, purge, !kept.empty());
        report.members = [title, section, fate, fate_name](JsonWriter& json) {
          json.Member("action", "removed");
          json.Member("title", title);
          json.Member("section", section);
          if (!fate.name.empty()) json.Member("folder", fate.name);
          json.Member("folder_fate", fate_name);
          if (!fate.keeper.empty()) json.Member("kept_by", fate.keeper);
        };
        return Status::Ok();
      },
      &report);
  if (status == kExitOk && options.dry_run) {
    std::string line;
    if (dry_fate.what == FolderFate::What::kGoes) {
      line = (purge ? "would delete " : "would move to the trash ") +
             (ImportPlace(path).aircraft / dry_fate.name).generic_string() + "\n";
    } else if (dry_fate.what == FolderFate::What::kShared) {
      line = dry_fate.name + " stays: " + dry_fate.keeper + " uses it too\n";
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return status;
}

}  // namespace fltsim::cli
