// add, delete, replace and replace-all: the commands that change the file,
// each one call of the core run through RunChange.
#include <cstdio>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "core_api/file_edit.h"
#include "core_api/variations.h"
#include "exit_codes.h"
#include "file_change.h"
#include "file_charset.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "variation_choice.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

// Writes by length and not as a format string, so a % in the text comes out as it is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The options are listed from kEntryFields, the table that RunAdd gives the parser and BuildEntry
// reads values by, so the three stay in step. The number 24 in the text is written by hand and has
// to follow the table.
std::string AddHelp() {
  std::string help =
      "usage: fltsim add FILE --title TITLE [--FIELD VALUE]... [--from TITLE] [--dry-run] "
      "[--backup]\n"
      "\n"
      "Adds the variation TITLE, or replaces every field of the one with that title, then\n"
      "rewrites the variation sections of FILE in title order (the default variation as\n"
      "fltsim.0). Each of the 24 fields has its own option, named as its key:\n"
      "\n";
  // This space and the one that starts each option make the indent of two.
  std::string line = " ";
  for (const EntryField& field : kEntryFields) {
    std::string option = std::string(" --") + field.key;
    // Wraps before an option that would pass 78 columns: a line of 70 characters still takes "
    // --title", 8 more, while one of 71 is ended first.
    if (line.size() + option.size() > 78) {
      help += line + "\n";
      line = " ";
    }
    line += option;
  }
  // The loop adds a line to the help only when the next option does not fit, so the last one is
  // still waiting here.
  help += line + "\n\n";
  help +=
      "A field not given is empty, except version, which is 1. In a file of 8-bit text\n"
      "(Latin-1, CP1252) the fields are written in the file's bytes; one with a\n"
      "character the file cannot hold is refused.\n"
      "\n"
      "  --from TITLE  start from every field of the variation TITLE, and its other lines\n"
      "                (a new livery from an old one); the options then change single\n"
      "                fields. To change a few fields of a variation, give its own title\n"
      "                to both --title and --from.\n";
  return help + kChangeOptionsHelp;
}

// Ends in an empty line, as the other help texts here do, because kChangeOptionsHelp is put
// straight after it.
const char kDeleteHelp[] =
    "usage: fltsim delete FILE VARIATION [--section fltsim.N] [--dry-run] [--backup]\n"
    "\n"
    "Deletes the variation VARIATION (its title, matched as get and set match it, or\n"
    "--section fltsim.N) and rewrites the variation sections of FILE in title order.\n"
    "Fails, changing nothing, when no variation matches. Its section only: fltsim\n"
    "remove takes its texture folder too.\n"
    "\n";

const char kReplaceHelp[] =
    "usage: fltsim replace FILE SECTION KEY FIND REPLACEMENT [--dry-run] [--backup]\n"
    "\n"
    "Replaces every occurrence of FIND in the value of KEY in SECTION (exact, case-\n"
    "sensitive, left to right). Fails, changing nothing, when the key is missing or\n"
    "empty. Use -- before FIND when it starts with a dash.\n"
    "\n";

const char kReplaceAllHelp[] =
    "usage: fltsim replace-all FILE PREFIX KEY FIND REPLACEMENT [--dry-run] [--backup]\n"
    "\n"
    "The same as replace, in the sections PREFIX.0, PREFIX.1, ... up to the first\n"
    "one that is missing or empty (for instance PREFIX fltsim: every variation up to\n"
    "the first gap). Sections whose KEY is missing or empty are skipped.\n"
    "\n";

// The record an add writes: --from's fields and other lines (or empty
// fields, version 1), then each field option over it.
Status BuildEntry(const profile::Edit& edit, const Arguments& arguments, CachedEntry* built) {
  FltSimEntry entry;
  // Holds only without --from: the copied entry replaces the whole record below, version included.
  entry.version = "1";
  if (std::optional<std::string> from = arguments.value("from")) {
    // Matched as every command matches a title.
    const std::vector<core_api::FileVariation> variations = core_api::ReadFileVariations(edit);
    // Points into `variations`, which ends with this block, so the entry is copied to *built
    // before that.
    const core_api::FileVariation* chosen = nullptr;
    if (Status found = ChooseVariation(variations, {*from, std::nullopt}, &chosen); !found.ok()) {
      // Only a title that was not found gets " to copy" added, which tells the user that --from is
      // meant and not --title. Other failures pass unchanged.
      return Status(found.code() == Status::Code::kNotFound
                        ? Status::NotFound(found.message() + " to copy")
                        : found);
    }
    *built = chosen->entry;
    entry = built->entry();
  }
  const FileCharset charset = CharsetOf(edit);
  for (const EntryField& field : kEntryFields) {
    // What counts is whether the option was given, not whether it has text, so an empty value also
    // goes over a field taken from --from.
    if (std::optional<std::string> value = arguments.value(field.key)) {
      // Converts into the local entry. A refusal returns before set_entry, and names the option,
      // since the message alone would not say which field it is about.
      if (Status fits = ToFileText(charset, *value, &(entry.*field.member)); !fits.ok()) {
        return Status::Invalid("--" + std::string(field.key) + ": " + fits.message());
      }
    }
  }
  // After --from, *built also holds the source's other lines, which RunAdd needs for
  // AddWholeVariation; only the fields are set here.
  built->set_entry(entry);
  return Status::Ok();
}

// The section that holds `title` in the edit's file now, for the report.
std::string SectionOf(const profile::Edit& edit, const std::string& title) {
  // Read again on each call, so that RunAdd sees the old sections before its add and the rewritten
  // ones after it.
  const std::vector<core_api::FileVariation> variations = core_api::ReadFileVariations(edit);
  const core_api::FileVariation* found = FindByTitle(variations, title);
  return found != nullptr ? VariationSectionName(found->number) : "";
}

// Rests on SectionOf giving an empty string for a title it does not find.
bool TitleIsIn(const profile::Edit& edit, const std::string& title) {
  return !SectionOf(edit, title).empty();
}

// Made from the arguments alone, before the change runs, so it holds no count of replacements. The
// lambda captures by value, because the report outlives this call.
ChangeReport ReplaceReport(const std::string& section, const std::string& key,
                           const std::string& find, const std::string& replacement) {
  return {"replaced " + QuotedText(find) + " with " + QuotedText(replacement) + " in " + key +
              " of [" + section + "]",
          [=](JsonWriter& json) {
            json.Member("action", "replaced text");
            json.Member("section", section);
            json.Member("key", key);
          }};
}

}  // namespace

// The command line is checked first, so a usage error is thrown before RunChange is called. All
// that depends on the file happens in the callback, in a fixed order: build the record, look for
// its title, add, commit, look up the section.
int RunAdd(const Words& words) {
  std::vector<OptionSpec> options = {{"from", true}};
  for (const EntryField& field : kEntryFields) options.push_back({field.key, true});
  Arguments arguments = Arguments::Parse(words, WithChangeOptions(options));
  if (arguments.help()) {
    Print(AddHelp());
    return kExitOk;
  }
  const std::string& path = arguments.Positional({"FILE"})[0];
  if (!arguments.value("title")) throw UsageError("--title is required");
  // The simulator lists a variation by its title: an empty one cannot be
  // chosen, and every later add of an untitled variation would replace it.
  if (arguments.value("title")->empty()) throw UsageError("--title must not be empty");

  // Declared outside the callback, which fills it, because RunChange is given its address.
  ChangeReport report;
  return RunChange(path, ChangeOptions::From(arguments), [&](profile::Edit& edit) {
    // Reading the source variation and adding are one edit of the file, so
    // that no other writer's change can come between them and be lost.
    CachedEntry built;
    if (Status status = BuildEntry(edit, arguments, &built); !status.ok()) return status;
    // Taken from the built record and not from --title: BuildEntry has converted it to the file's
    // charset, so its bytes can differ from the argument's, and the lookups compare with what the
    // file holds.
    const std::string title(built.title());  // as the file will hold it
    // Has to be asked before the add, after which the title is in the file either way. The answer
    // picks the kind of add and the wording of the report.
    bool existed = TitleIsIn(edit, title);
    // A new title copied --from another variation also takes that
    // section's other lines; a title that exists keeps its own.
    Status added = arguments.value("from") && !existed
                       ? core_api::AddWholeVariation(edit, built)
                       : core_api::AddVariation(edit, built.entry());
    if (!added.ok()) return added;
    if (Status committed = edit.Commit(); !committed.ok()) return committed;
    // Looked up only now, because the add rewrites the sections in title order: a new variation
    // can land between two old ones, and a number found earlier could belong to another.
    std::string section = SectionOf(edit, title);
    report.line = std::string(existed ? "replaced " : "added ") + QuotedText(title) +
                  (existed ? " in [" : " as [") + section + "]";
    // Captures copies, since these locals are gone once the callback returns.
    report.members = [existed, title, section](JsonWriter& json) {
      json.Member("action", existed ? "replaced" : "added");
      json.Member("title", title);
      json.Member("section", section);
    };
    return Status::Ok();
  }, &report);
}

int RunDelete(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions({kSectionOption}));
  if (arguments.help()) {
    Print(std::string(kDeleteHelp) + kChangeOptionsHelp);
    return kExitOk;
  }
  const FileVariationArguments taken = FileAndVariationFrom(arguments);
  const std::string& path = taken.path;
  const VariationChoice& choice = taken.choice;
  ChangeReport report;
  return RunChange(
      path, ChangeOptions::From(arguments),
      [&](profile::Edit& edit) {
        // Read inside the edit, so the variation is chosen from the same state of the file that
        // the delete works on.
        const std::vector<core_api::FileVariation> variations = core_api::ReadFileVariations(edit);
        const core_api::FileVariation* deleted = nullptr;
        if (Status found = ChooseVariation(variations, choice, &deleted); !found.ok()) return found;
        // Title and section are copied before the delete, as the report names what is then gone.
        // The section is the one the variation had until now; after the rewrite that number may
        // belong to another.
        const std::string title(deleted->entry.title());
        const std::string section = VariationSectionName(deleted->number);
        if (Status status = core_api::DeleteVariation(edit, title); !status.ok()) return status;
        report.line = "deleted " + QuotedText(title) + " from [" + section + "]";
        report.members = [title, section](JsonWriter& json) {
          json.Member("action", "deleted");
          json.Member("title", title);
          json.Member("section", section);
        };
        return Status::Ok();
      },
      &report);
}

int RunReplace(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions({}));
  if (arguments.help()) {
    Print(std::string(kReplaceHelp) + kChangeOptionsHelp);
    return kExitOk;
  }
  // A reference into `arguments`, used by the callback too, so `arguments` has to live until
  // RunChange returns.
  const std::vector<std::string>& p =
      arguments.Positional({"FILE", "SECTION", "KEY", "FIND", "REPLACEMENT"});
  ChangeReport report = ReplaceReport(p[1], p[2], p[3], p[4]);
  return RunChange(p[0], ChangeOptions::From(arguments), [&](profile::Edit& edit) {
    // The core's status is the callback's result. RunAdd alone calls Commit in its callback, as it
    // alone reads the file again for its report.
    return ReplaceIniItem(edit, p[1], p[2], p[3], p[4]);
  }, &report);
}

int RunReplaceAll(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions({}));
  if (arguments.help()) {
    Print(std::string(kReplaceAllHelp) + kChangeOptionsHelp);
    return kExitOk;
  }
  const std::vector<std::string>& p =
      arguments.Positional({"FILE", "PREFIX", "KEY", "FIND", "REPLACEMENT"});
  // The report gives the sections as a pattern, fltsim.* for PREFIX fltsim, and does not say which
  // of them were changed or skipped.
  ChangeReport report = ReplaceReport(p[1] + ".*", p[2], p[3], p[4]);
  return RunChange(p[0], ChangeOptions::From(arguments), [&](profile::Edit& edit) {
    return ReplaceIniItemInAllSections(edit, p[1].c_str(), p[2], p[3], p[4]);
  }, &report);
}

}  // namespace fltsim::cli
