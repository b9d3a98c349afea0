// set, get and rename: value edits of one variation. They change only the
// lines of the keys they name, so the file keeps its order and numbering.
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "change_report.h"
#include "commands.h"
#include "core_api/file_edit.h"
#include "core_api/reading_rules.h"
#include "core_api/variations.h"
#include "exit_codes.h"
#include "file_change.h"
#include "file_charset.h"
#include "import_recovery.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "variation_choice.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

// Shared by the help of all three commands. Each help text ends with a blank line, so the pieces
// can simply be joined.
const char kVariationHelp[] =
    "VARIATION is the variation's title (matched exactly, or as list --json prints it,\n"
    "so that a Latin-1 title typed in UTF-8 is found, else without quotes and a\n"
    "trailing \"; comment\"), or give --section fltsim.N instead.\n"
    "\n";

const char kSetHelp[] =
    "usage: fltsim set FILE VARIATION KEY=VALUE... [--section fltsim.N] [--dry-run] ...\n"
    "\n"
    "Sets the given keys of one variation, adding a key that is missing; every other\n"
    "line stays as it is. Setting title checks it as rename does. In a file of 8-bit\n"
    "text (Latin-1, CP1252) a value is written in the file's bytes; one with a\n"
    "character the file cannot hold is refused.\n"
    "\n";

const char kGetHelp[] =
    "usage: fltsim get FILE VARIATION [KEY...] [--section fltsim.N] [--json]\n"
    "\n"
    "Prints the value of each KEY of one variation, one a line, as the library reads\n"
    "it (trimmed, one pair of quotes removed); without a KEY, every key=value line.\n"
    "Fails when a KEY is missing.\n"
    "\n"
    "  --json   one JSON object: {\"file\", \"section\", \"values\": {KEY: VALUE}}\n"
    "\n";

const char kRenameHelp[] =
    "usage: fltsim rename FILE VARIATION NEW_TITLE [--section fltsim.N] [--dry-run] ...\n"
    "\n"
    "Changes the title of one variation in place. Refused when another variation has\n"
    "NEW_TITLE, or when NEW_TITLE would not read back as given (blanks at its ends,\n"
    "enclosed in quotes).\n"
    "\n";

// Writes by length rather than as a format string, so a "%" or a NUL in a value reaches stdout
// unchanged.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// One assignment as the user gave it: the key trimmed, the value untouched and not yet converted
// to the file's bytes.
struct KeyValue {
  std::string key;
  std::string value;
};

// Splits each word at its first "=", so a value may hold more of them: "a =b=c" gives key "a" and
// value "b=c". An empty value is accepted here; only an empty key is refused.
std::vector<KeyValue> ParseAssignments(const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError("expects at least one KEY=VALUE");
  std::vector<KeyValue> pairs;
  std::set<std::string> keys;
  for (const std::string& word : words) {
    size_t equals = word.find('=');
    if (equals == std::string::npos) throw UsageError("\"" + word + "\" is not KEY=VALUE");
    std::string key(ini::TrimBlanks(std::string_view(word).substr(0, equals)));
    if (key.empty()) throw UsageError("\"" + word + "\" has no key before the =");
    // Compared in folded form, so two spellings that FoldName makes equal count as one key, while
    // the pair keeps the spelling typed. Without this the later of the two would silently win.
    if (!keys.insert(ini::FoldName(key)).second) throw UsageError("key " + key + " given twice");
    pairs.push_back({key, word.substr(equals + 1)});
  }
  return pairs;
}

// A title that the file could hold and nobody else has: reading trims and
// unquotes a title, so one that is not would never be found by itself.
Status CheckNewTitle(const std::vector<core_api::FileVariation>& variations,
                     const core_api::FileVariation& renamed, const std::string& title) {
  if (title.empty()) return Status::Invalid("the new title is empty");
  // Applies the same trimming and unquoting as reading does; a title that either of them changes
  // would come back different from what was written.
  if (ini::TrimBlanks(title) != title || ini::Unquote(title) != title) {
    return Status::Invalid("the title " + QuotedText(title) +
                           " begins or ends with a blank or is enclosed in quotes, which reading "
                           "drops: give it without them");
  }
  for (const core_api::FileVariation& variation : variations) {
    // Told apart by address, so `renamed` must be an element of `variations` itself and not a
    // copy. Skipping it lets a variation be given the title it already has.
    if (&variation != &renamed && variation.entry.title() == title) {
      return Status::Invalid("[" + VariationSectionName(variation.number) +
                             "] already has the title " + QuotedText(title));
    }
  }
  return Status::Ok();
}

// Sets `pairs` in the chosen variation, inside the edit; *section tells
// which it was. The variations are read as the core reads them: their
// titles are all a choice needs, and their fields are never copied.
Status SetValues(profile::Edit& edit, const VariationChoice& choice,
                 const std::vector<KeyValue>& pairs, std::string* section, std::string* old_title) {
  // Read once, before any write: `chosen` points into this vector, which therefore has to stay
  // alive and unchanged through the loop. The titles compared below are those from before the
  // edit.
  const std::vector<core_api::FileVariation> variations = core_api::ReadFileVariations(edit);
  const core_api::FileVariation* chosen = nullptr;
  if (Status found = ChooseVariation(variations, choice, &chosen); !found.ok()) return found;
  *section = VariationSectionName(chosen->number);
  *old_title = chosen->entry.title();
  for (const KeyValue& pair : pairs) {
    std::string value;
    // Conversion comes first so that the title check and the write both see the value in the form
    // the file will hold. A failure at a later pair returns with the earlier ones already set in
    // the edit, so the status must be heeded before the edit is kept.
    if (Status fits = ToFileText(edit, pair.value, &value); !fits.ok()) {
      return Status::Invalid("cannot set " + pair.key + ": " + fits.message());
    }
    if (ini::NamesEqual(pair.key, "title")) {
      if (Status ok = CheckNewTitle(variations, *chosen, value); !ok.ok()) return ok;
    }
    if (Status written = profile::WriteString(edit, *section, pair.key, value); !written.ok()) {
      return Status::Invalid("cannot set " + pair.key + ": " + written.message());
    }
  }
  return Status::Ok();
}

// Runs SetValues as the edit step of RunChange and fills in the report once it succeeds. With
// `rename` true, `pairs` must hold the new title as its first element, since the report line reads
// pairs[0].
int RunSetValues(const std::string& path, const Arguments& arguments,
                 const VariationChoice& choice, const std::vector<KeyValue>& pairs,
                 bool rename) {
  std::string section;
  std::string old_title;
  ChangeReport report;
  return RunChange(path, ChangeOptions::From(arguments), [&](profile::Edit& edit) {
    Status status = SetValues(edit, choice, pairs, &section, &old_title);
    if (!status.ok()) return status;
    if (rename) {
      report.line = "renamed " + QuotedText(old_title) + " to " + QuotedText(pairs[0].value) +
                    " in [" + section + "]";
    } else {
      report.line = "set " + Counted(pairs.size(), "key", "keys") + " of [" + section + "]";
    }
    // Captures by reference `section`, `pairs` and `rename`, which belong to RunSetValues and not
    // to the edit callback, so it may be called after the callback has returned but not after
    // RunSetValues has.
    report.members = [&](JsonWriter& json) {
      json.Member("action", rename ? "renamed" : "set");
      json.Member("section", section);
      json.Key("keys");
      json.BeginArray();
      for (const KeyValue& pair : pairs) json.String(pair.key);
      json.EndArray();
    };
    return Status::Ok();
  }, &report);
}

// Adds the section option to a command's own options. set and rename wrap the result in
// WithChangeOptions; get does not, as it changes nothing.
std::vector<OptionSpec> ChoiceOptions(std::vector<OptionSpec> options) {
  options.push_back(kSectionOption);
  return options;
}

}  // namespace

// Takes the words apart from the left: the file, then whatever ChoiceFrom uses to pick the
// variation, and the remainder as assignments. The order matters, because a title left in `rest`
// would be parsed as KEY=VALUE. Help is answered before the words are counted, so it needs no
// FILE.
int RunSet(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions(ChoiceOptions({})));
  if (arguments.help()) {
    Print(std::string(kSetHelp) + kVariationHelp + kChangeOptionsHelp);
    return kExitOk;
  }
  std::vector<std::string> rest = arguments.positional();
  if (rest.empty()) throw UsageError("expects FILE VARIATION KEY=VALUE...");
  std::string path = rest.front();
  rest.erase(rest.begin());
  VariationChoice choice = ChoiceFrom(arguments, &rest);
  return RunSetValues(path, arguments, choice, ParseAssignments(rest), false);
}

int RunRename(const Words& words) {
  Arguments arguments = Arguments::Parse(words, WithChangeOptions(ChoiceOptions({})));
  if (arguments.help()) {
    Print(std::string(kRenameHelp) + kVariationHelp + kChangeOptionsHelp);
    return kExitOk;
  }
  std::vector<std::string> rest = arguments.positional();
  if (rest.empty()) throw UsageError("expects FILE VARIATION NEW_TITLE");
  std::string path = rest.front();
  rest.erase(rest.begin());
  VariationChoice choice = ChoiceFrom(arguments, &rest);
  // Counted only after ChoiceFrom, since whether a VARIATION word is expected depends on
  // --section.
  if (rest.size() != 1) throw UsageError("expects FILE VARIATION NEW_TITLE");
  // Rename is a set of the single key "title", which is what makes SetValues run CheckNewTitle on
  // it.
  return RunSetValues(path, arguments, choice, {{"title", rest[0]}}, true);
}

// Collects all values first and prints them at the end, so a missing KEY fails with nothing on
// stdout, even when earlier keys were found.
int RunGet(const Words& words) {
  Arguments arguments = Arguments::Parse(words, ChoiceOptions({{"json", false}}));
  if (arguments.help()) {
    Print(std::string(kGetHelp) + kVariationHelp);
    return kExitOk;
  }
  std::vector<std::string> keys = arguments.positional();
  if (keys.empty()) throw UsageError("expects FILE VARIATION [KEY...]");
  std::string path = keys.front();
  keys.erase(keys.begin());
  VariationChoice choice = ChoiceFrom(arguments, &keys);

  profile::Edit edit(path.c_str(), profile::Checks::kOpenable);
  if (!edit.status().ok()) return ReportFailure(path, WhyUnopened(path.c_str(), edit.status()));
  WarnOfRecovery(edit);
  (void)SettleImport(edit, ImportAccess::kReading);  // warns of what it leaves alone
  const std::vector<core_api::FileVariation> variations = core_api::ReadFileVariations(edit);
  const core_api::FileVariation* chosen = nullptr;
  if (Status found = ChooseVariation(variations, choice, &chosen); !found.ok()) {
    return ReportFailure(path, found);
  }
  const std::string section = VariationSectionName(chosen->number);
  std::vector<std::pair<std::string, std::string>> values;
  // With no KEY, lines that do not parse as key=value or have an empty key are passed over. Key
  // and value are copied into strings because the views need not outlive the line they were parsed
  // from.
  if (keys.empty()) {
    for (const std::string& line : profile::ReadSectionLines(edit, section)) {
      std::string_view key;
      std::string_view value;
      if (ini::ParseKeyLine(line, &key, &value) && !key.empty()) {
        values.emplace_back(std::string(key), std::string(value));  // already unquoted
      }
    }
  }
  for (const std::string& key : keys) {
    // An empty optional means the key is missing and fails the command; a value that is an empty
    // string is a result like the others and prints as a blank line.
    std::optional<std::string> value = profile::ReadString(edit, section, key);
    if (!value) return ReportFailure(path, "[" + section + "] has no key " + key);
    // Stored under the name as the user typed it, which is then the member name in the JSON;
    // without a KEY the file's own spelling is used.
    values.emplace_back(key, *value);
  }
  std::string out;
  if (arguments.flag("json")) {
    JsonWriter json;
    json.BeginObject();
    json.Member("file", path);
    json.Member("section", section);
    json.Key("values");
    json.BeginObject();
    for (const auto& [key, value] : values) json.Member(key, value);
    json.EndObject();
    json.EndObject();
    out = json.Finish();
  } else {
    for (const auto& [key, value] : values) {
      // Key names are printed only when none were asked for: a line a=b shows as "a=b" in the full
      // listing but as "b" when KEY a was given, which suits use in scripts.
      out += (keys.empty() ? key + "=" : std::string()) + value + "\n";
    }
  }
  Print(out);
  return kExitOk;
}

}  // namespace fltsim::cli
