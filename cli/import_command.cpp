// import: install repaints, each variation block of the sources with every
// key it holds and, from a folder or an archive, its texture folder, as one
// transaction (folder_install.h): if any part fails, or the import is
// killed, neither the file nor any folder changes, once the next fltsim
// command on the file has run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "block_fit.h"
#include "change_report.h"
#include "commands.h"
#include "core_api/file_edit.h"
#include "core_api/file_services.h"
#include "exit_codes.h"
#include "file_change.h"
#include "folder_install.h"
#include "import_recovery.h"
#include "import_sources.h"
#include "json_writer.h"
#include "path_text.h"
#include "quoted_text.h"
#include "sim_value.h"
#include "variations.h"
#include "zip_archive.h"

namespace fltsim::cli {
namespace {

std::string ImportHelp() {
  std::string help =
      "usage: fltsim import AIRCRAFT_CFG SOURCE... [--replace] [--force] [--dry-run] ...\n"
      "\n"
      "Adds every variation block of the sources to AIRCRAFT_CFG with all its keys, as\n"
      "add does (numbered from fltsim.0, written in one step). A SOURCE is a text file\n"
      "(a repaint's readme or an aircraft.cfg: blocks start at headers such as\n"
      "[fltsim.x] and end at the next header or at a line of prose; \";\", \"//\" and\n"
      "\"#\" lines inside them are skipped), a folder, or a repaint's .zip archive";
  help += ZipSupported() ? "" : " (not in this build: unpack it and import the folder)";
  help +=
      ".\nFrom a folder or an archive, each block's texture.T folder (and model.M, when\n"
      "there is one) is copied beside AIRCRAFT_CFG.\n"
      "\n"
      "A whole aircraft.cfg (a file of that name, or one with a [General] section)\n"
      "brings the aircraft's own variations too: those whose titles AIRCRAFT_CFG has\n"
      "already are skipped and named (--replace replaces them); only the new ones\n"
      "need their folders. A new variation's empty ui_manufacturer, ui_type and\n"
      "ui_typerole are taken from [fltsim.0], so that the simulator lists it with its\n"
      "aircraft; a block whose sim= none of AIRCRAFT_CFG's variations uses is a repaint\n"
      "for another aircraft, refused without --force.\n"
      "\n"
      "One change: when any part fails (a bad block, a missing texture folder, a title\n"
      "or folder that exists, a full disk) nothing changes. Folders and archives are\n"
      "staged beside AIRCRAFT_CFG, never in the temporary folder; an import cut short\n"
      "is finished or undone by the next fltsim command on the file.\n";
  if (ZipSupported()) help += kArchiveRulesHelp;
  help +=
      "\n"
      "  --replace   replace variations with the same titles, and their folders; a\n"
      "              folder that another variation uses is never replaced\n"
      "  --force     import a block whose sim= none of the file's variations uses (a\n"
      "              repaint for another aircraft), which is refused otherwise\n";
  return help + kChangeOptionsHelp +
         "              (import: each replaced folder is kept as FILE.bak.FOLDER)\n";
}

// Adds the blocks within the edit.
Status AddBlocks(profile::Edit& edit, const ImportSources& sources, bool replace) {
  std::vector<Variation> variations;
  if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
  for (const SnippetBlock& block : sources.blocks) {
    std::string title(block.entry.title());
    const Variation* existing = FindBySimTitle(variations, title);
    if (existing != nullptr && !replace) {
      return Status::Invalid(block.where() + ": [" + existing->section + "] has the title " +
                             QuotedText(existing->entry.title) + " already; --replace replaces it");
    }
    if (existing != nullptr && existing->entry.title != title) {
      // The same title for the simulator, spelt otherwise: the library
      // would keep both.
      if (Status removed = core_api::DeleteVariation(edit, existing->entry.title); !removed.ok()) {
        return removed;
      }
    }
    if (Status added = core_api::AddWholeVariation(edit, block.entry); !added.ok()) {
      return Status(added.code() == Status::Code::kInvalid
                        ? Status::Invalid(block.where() + ": " + added.message())
                        : added);
    }
  }
  return Status::Ok();
}

// What one run of the import does within the edit: the steps of
// folder_install.h around the blocks added. With `dry_run` it stops before
// anything beside the file is copied or moved.
class ImportRun {
 public:
  // Must end while the edit of the file still holds it: what it began and
  // did not finish is undone as it goes (~FolderInstall).
  ImportRun(const std::string& path, std::vector<std::string> sources, bool replace, bool force,
            bool backup)
      : install_(path), sources_(std::move(sources)), replace_(replace), force_(force),
        backup_(backup), staging_(NeedsStaging(sources_)) {}

  // The staging folder and the sources read into it; `target` holds the
  // file, whose titles a whole aircraft.cfg's variations are skipped for
  // (without --replace).
  Status Gather(const profile::Edit& target) {
    std::vector<std::string> present;
    if (!replace_) {
      std::vector<Variation> variations;
      if (Status read = ReadVariations(target, &variations); !read.ok()) return read;
      for (const Variation& variation : variations) present.push_back(variation.entry.title);
    }
    if (staging_) {
      if (Status begun = install_.Begin(); !begun.ok()) return begun;
    }
    return GatherSources(sources_, install_.unpack_folder(), present, &gathered_);
  }

  Status Run(profile::Edit& edit, bool dry_run) {
    std::vector<Variation> variations;
    if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
    filled_.clear();
    for (SnippetBlock& block : gathered_.blocks) {
      if (Status same = CheckSameAircraft(variations, block, force_); !same.ok()) return same;
      std::vector<std::string> filled = FillNamesFromDefault(variations, &block);
      if (!filled.empty()) filled_.push_back({std::string(block.entry.title()), filled});
    }
    std::vector<std::string> titles;
    for (const SnippetBlock& block : gathered_.blocks) titles.emplace_back(block.entry.title());
    Status checked = install_.Check(gathered_.folders, variations, titles, replace_);
    if (!checked.ok()) return checked;
    uint64_t old_digest = dry_run ? 0 : profile::ContentFingerprint(edit);
    // The blocks first, in the edit only: a refused block costs no copy.
    if (Status added = AddBlocks(edit, gathered_, replace_); !added.ok()) return added;
    if (dry_run) return Status::Ok();
    if (Status staged = install_.Stage(gathered_.folders); !staged.ok()) return staged;
    if (staging_) {
      Status planned = install_.Plan(old_digest, profile::ContentFingerprint(edit), backup_);
      if (!planned.ok()) return planned;
      if (Status installed = install_.Install(); !installed.ok()) return installed;
    }
    // The commit point: a failure before it is undone by install_, as the
    // next command undoes a kill.
    if (Status committed = edit.Commit(); !committed.ok()) return committed;
    if (staging_) {
      if (Status noted = install_.Committed(); !noted.ok()) {
        (void)install_.Undo();
        return noted;
      }
      if (Status finished = install_.Finish(); !finished.ok()) {
        return Status::IoError("imported, but cannot finish: " + finished.message() +
                               "; the next fltsim command on the file finishes it");
      }
    }
    return Status::Ok();
  }

  const ImportSources& gathered() const { return gathered_; }
  const FolderInstall& install() const { return install_; }
  // The titles whose empty ui_manufacturer, ui_type or ui_typerole were
  // taken from [fltsim.0], and those keys.
  const std::vector<std::pair<std::string, std::vector<std::string>>>& filled() const {
    return filled_;
  }

 private:
  FolderInstall install_;
  std::vector<std::string> sources_;
  bool replace_;
  bool force_;
  std::vector<std::pair<std::string, std::vector<std::string>>> filled_;
  bool backup_;
  bool staging_;
  ImportSources gathered_;
};

void FillReport(const profile::Edit& edit, const ImportRun& run, ChangeReport* report) {
  const ImportSources& sources = run.gathered();
  std::vector<Variation> variations;
  (void)ReadVariations(edit, &variations);
  size_t textures = 0;
  for (const FolderCopy& folder : sources.folders) textures += folder.name.rfind("texture.", 0) == 0;
  size_t models = sources.folders.size() - textures;
  report->line = "imported " + Counted(sources.blocks.size(), "variation", "variations");
  if (textures > 0) report->line += " and " + Counted(textures, "texture folder", "texture folders");
  if (models > 0) report->line += ", " + Counted(models, "model folder", "model folders");
  if (!sources.skipped.empty()) {
    std::string titles;
    for (const SnippetBlock& block : sources.skipped) {
      titles += (titles.empty() ? "" : ", ") + QuotedText(block.entry.title());
    }
    report->line += "; skipped " + Counted(sources.skipped.size(), "variation", "variations") +
                    " the file has already (--replace replaces them): " + titles;
  }
  std::vector<KeptFolder> kept = run.install().kept();
  for (const KeptFolder& folder : kept) {
    report->line += "; kept the replaced " + folder.folder + " as " + folder.as;
  }
  if (!run.filled().empty()) {
    std::vector<std::string> keys;  // every key filled, in field order
    for (const char* key : {"ui_manufacturer", "ui_type", "ui_typerole"}) {
      for (const auto& one : run.filled()) {
        if (std::find(one.second.begin(), one.second.end(), key) != one.second.end()) {
          keys.emplace_back(key);
          break;
        }
      }
    }
    std::string names;
    for (size_t i = 0; i < keys.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + keys[i];
    }
    size_t count = run.filled().size();
    report->line += "; empty " + names + " taken from [fltsim.0]" +
                    (count == sources.blocks.size() ? "" : " for " + Counted(count, "variation", "variations"));
  }
  struct Imported {
    std::string title, section, source;
    std::vector<std::string> from_default;
  };
  std::vector<Imported> imported;
  for (const SnippetBlock& block : sources.blocks) {
    const Variation* found = FindByTitle(variations, std::string(block.entry.title()));
    std::vector<std::string> from_default;
    for (const auto& [title, keys] : run.filled()) {
      if (title == block.entry.title()) from_default = keys;
    }
    imported.push_back({std::string(block.entry.title()), found ? found->section : "",
                        block.where(), from_default});
  }
  std::vector<std::string> folders;
  for (const FolderCopy& folder : sources.folders) folders.push_back(folder.name);
  std::vector<Imported> skipped;
  for (const SnippetBlock& block : sources.skipped) {
    skipped.push_back({std::string(block.entry.title()), "", block.where(), {}});
  }
  report->members = [imported, folders, kept, skipped](JsonWriter& json) {
    json.Member("action", "imported");
    json.Key("variations");
    json.BeginArray();
    for (const Imported& one : imported) {
      json.BeginObject();
      json.Member("title", one.title);
      json.Member("section", one.section);
      json.Member("source", one.source);
      if (!one.from_default.empty()) {
        json.Key("from_default");
        json.BeginArray();
        for (const std::string& key : one.from_default) json.String(key);
        json.EndArray();
      }
      json.EndObject();
    }
    json.EndArray();
    json.Key("folders");
    json.BeginArray();
    for (const std::string& folder : folders) json.String(folder);
    json.EndArray();
    if (!skipped.empty()) {
      json.Key("skipped");
      json.BeginArray();
      for (const Imported& one : skipped) {
        json.BeginObject();
        json.Member("title", one.title);
        json.Member("source", one.source);
        json.EndObject();
      }
      json.EndArray();
    }
    if (!kept.empty()) {
      json.Key("kept");
      json.BeginArray();
      for (const KeptFolder& folder : kept) {
        json.BeginObject();
        json.Member("folder", folder.folder);
        json.Member("as", folder.as);
        json.EndObject();
      }
      json.EndArray();
    }
  };
}

// A dry run holds the file itself while it gathers the sources: its staging
// folder (an archive unpacked) is the import's, ended by the next command
// if it is killed, and no other command may end it meanwhile. The file's
// copy is changed in that staging folder too.
int DryRun(const std::string& path, const std::vector<std::string>& sources, bool replace,
           bool force, ChangeOptions options) {
  std::string bytes;
  if (Status read = platform::ReadWholeFile(path.c_str(), &bytes); !read.ok()) {
    return ReportUnreadable(path, read);
  }
  profile::Edit hold(path.c_str(), profile::Checks::kOpenable);
  if (!hold.status().ok()) return ReportFailure(path, hold.status());
  if (Status settled = SettleImport(hold, ImportAccess::kWriting); !settled.ok()) {
    return ReportFailure(path, settled);
  }
  ImportRun run(path, sources, replace, force, false);  // ends before `hold`
  if (Status gathered = run.Gather(hold); !gathered.ok()) return ReportFailure(path, gathered);
  options.scratch_folder = PathText(run.install().staging_folder());
  int status = RunChange(path, options, [&](profile::Edit& edit) { return run.Run(edit, true); });
  if (status != kExitOk) return status;
  std::filesystem::path folder = ImportPlace(path).aircraft;
  for (const FolderCopy& copy : run.gathered().folders) {
    std::string line =
        "would copy " + copy.shown + " to " + GenericPathText(folder / TextPath(copy.name)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return kExitOk;
}

}  // namespace

int RunImport(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions({{"replace", false}, {"force", false}}));
  if (arguments.help()) {
    std::string help = ImportHelp();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return kExitOk;
  }
  std::vector<std::string> positional = arguments.positional();
  if (positional.size() < 2) throw UsageError("expects AIRCRAFT_CFG SOURCE...");
  const std::string path = positional.front();
  positional.erase(positional.begin());
  ChangeOptions options = ChangeOptions::From(arguments);
  bool replace = arguments.flag("replace");
  bool force = arguments.flag("force");
  if (options.dry_run) return DryRun(path, positional, replace, force, options);
  bool backup = options.backup;
  // With a staging folder the import keeps the backups itself, the
  // replaced folders' too, and only once it is committed.
  if (NeedsStaging(positional)) options.backup = false;

  ChangeReport report;
  return RunChange(path, options, [&](profile::Edit& edit) {
    ImportRun run(path, positional, replace, force, backup);  // ends while `edit` holds the file
    if (Status gathered = run.Gather(edit); !gathered.ok()) return gathered;
    if (Status done = run.Run(edit, false); !done.ok()) return done;
    FillReport(edit, run, &report);
    return Status::Ok();
  }, &report);
}

}  // namespace fltsim::cli
