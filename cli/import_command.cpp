// import: install repaints, each variation block of the sources with every
// key it holds and, from a folder or an archive, its texture folder, as one
// change: if any part fails, neither the file nor any folder changes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "change_report.h"
#include "commands.h"
#include "entries/cache_undo.h"
#include "entries/entry_cache.h"
#include "entries/entry_operations.h"
#include "exit_codes.h"
#include "file_change.h"
#include "folder_install.h"
#include "import_sources.h"
#include "json_writer.h"
#include "path_text.h"
#include "profile/profile.h"
#include "variations.h"
#include "zip_archive.h"

namespace fltsim::cli {
namespace {

std::string ImportHelp() {
  std::string help =
      "usage: fltsim import AIRCRAFT_CFG SOURCE... [--replace] [--dry-run] [--backup] ...\n"
      "\n"
      "Adds every variation block of the sources to AIRCRAFT_CFG with all its keys, as\n"
      "add does (numbered from fltsim.0, written in one step). A SOURCE is a text file\n"
      "(a repaint's readme or an aircraft.cfg: blocks start at headers such as\n"
      "[fltsim.x] and end at the next header or at a line of prose), a folder, or a\n"
      "repaint's .zip archive";
  help += ZipSupported() ? "" : " (not in this build: unpack it and import the folder)";
  help +=
      ". From a folder or an archive, each block's\n"
      "texture.T folder (and model.M, when there is one) is copied beside AIRCRAFT_CFG.\n"
      "\n"
      "One change: when any part fails (a bad block, a missing texture folder, a title\n"
      "or folder that exists, a full disk) nothing changes.\n";
  if (ZipSupported()) help += kArchiveRulesHelp;
  help +=
      "\n"
      "  --replace   replace variations with the same titles and existing folders\n";
  return help + kChangeOptionsHelp;
}

// Adds the blocks within the edit; the folders are already staged.
Status AddBlocks(profile::Edit& edit, const ImportSources& sources, bool replace) {
  std::vector<Variation> variations;
  if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
  for (const SnippetBlock& block : sources.blocks) {
    std::string title(block.entry.title());
    if (!replace) {
      if (const Variation* existing = FindByTitle(variations, title)) {
        return Status::Invalid(block.where() + ": [" + existing->section + "] has the title " +
                               JsonQuote(title) + " already; --replace replaces it");
      }
    }
    CacheUndo undo(TheEntryCache(), title);
    if (Status added = AddWholeFltSimEntry(edit, block.entry, &undo); !added.ok()) {
      return Status(added.code() == Status::Code::kInvalid
                        ? Status::Invalid(block.where() + ": " + added.message())
                        : added);
    }
    undo.Keep();
  }
  return Status::Ok();
}

void FillReport(const profile::Edit& edit, const ImportSources& sources, ChangeReport* report) {
  std::vector<Variation> variations;
  (void)ReadVariations(edit, &variations);
  size_t textures = 0;
  for (const FolderCopy& folder : sources.folders) textures += folder.name.rfind("texture.", 0) == 0;
  size_t models = sources.folders.size() - textures;
  report->line = "imported " + Counted(sources.blocks.size(), "variation", "variations");
  if (textures > 0) report->line += " and " + Counted(textures, "texture folder", "texture folders");
  if (models > 0) report->line += ", " + Counted(models, "model folder", "model folders");
  struct Imported {
    std::string title, section, source;
  };
  std::vector<Imported> imported;
  for (const SnippetBlock& block : sources.blocks) {
    const Variation* found = FindByTitle(variations, std::string(block.entry.title()));
    imported.push_back({std::string(block.entry.title()), found ? found->section : "",
                        block.where()});
  }
  std::vector<std::string> folders;
  for (const FolderCopy& folder : sources.folders) folders.push_back(folder.name);
  report->members = [imported, folders](JsonWriter& json) {
    json.Member("action", "imported");
    json.Key("variations");
    json.BeginArray();
    for (const Imported& one : imported) {
      json.BeginObject();
      json.Member("title", one.title);
      json.Member("section", one.section);
      json.Member("source", one.source);
      json.EndObject();
    }
    json.EndArray();
    json.Key("folders");
    json.BeginArray();
    for (const std::string& folder : folders) json.String(folder);
    json.EndArray();
  };
}

}  // namespace

int RunImport(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions({{"replace", false}}));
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

  ImportSources sources;
  if (Status gathered = GatherSources(positional, &sources); !gathered.ok()) {
    return ReportFailure(path, gathered);
  }
  std::filesystem::path folder = TextPath(path).parent_path();
  if (folder.empty()) folder = ".";
  FolderInstall install(folder, replace);
  if (Status free = install.Check(sources.folders); !free.ok()) return ReportFailure(path, free);

  ChangeReport report;
  int status = RunChange(path, options, [&](profile::Edit& edit) {
    if (!options.dry_run) {
      if (Status staged = install.Stage(sources.folders); !staged.ok()) return staged;
    }
    if (Status added = AddBlocks(edit, sources, replace); !added.ok()) return added;
    if (!options.dry_run) {
      if (Status installed = install.Install(); !installed.ok()) return installed;
    }
    // The file is written last: when that fails, the folders go back.
    if (Status committed = edit.Commit(); !committed.ok()) {
      install.Undo();
      return committed;
    }
    install.Keep();
    FillReport(edit, sources, &report);
    return Status::Ok();
  }, &report);
  if (status == kExitOk && options.dry_run) {
    for (const FolderCopy& copy : sources.folders) {
      std::string line =
          "would copy " + copy.shown + " to " + GenericPathText(folder / TextPath(copy.name)) +
          "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  return status;
}

}  // namespace fltsim::cli
