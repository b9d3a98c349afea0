// list and show: the variations as the library reads them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "config_tree.h"
#include "core_api/variations.h"
#include "exit_codes.h"
#include "json_writer.h"
#include "utf8_text.h"
#include "variation_choice.h"
#include "package_layout.h"
#include "variation_choice.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

// Prints the variations of configuration files to stdout, as text or as JSON. Both commands parse
// their words, read a file's variations into a local vector and pass pointers or references into
// it to the formatters, so that vector must stay alive and unchanged until the output is built.
// RunList goes on past a file it cannot read and lets the failure decide the exit status; RunShow
// takes one file and returns at its first failure.
const char kListHelp[] =
    "usage: fltsim list PATH... [--json | --titles]\n"
    "\n"
    "Lists every variation of each file PATH, and of every aircraft.cfg and sim.cfg\n"
    "in each folder PATH and its subfolders, in title order, as the library reads\n"
    "them: its section, whether it is the default variation (the one in\n"
    "[fltsim.0], which the simulator starts with; \"marked\" when ui_variation holds\n"
    "the text marker of a default), its title, ui_variation and texture. A title\n"
    "found in several sections is listed once, from its lowest-numbered section.\n"
    "A title that is not valid UTF-8 (a Latin-1 or CP1252 file) is marked\n"
    "\"(not UTF-8)\". With several files, each table follows a line naming its file.\n"
    "\n"
    "  --json     one JSON object a line for each file: {\"file\", \"variations\":\n"
    "             [{\"section\", \"default\", \"marked_default\", \"title\", \"ui_variation\",\n"
    "             \"texture\"}]}; default: in [fltsim.0]; marked_default: ui_variation\n"
    "             holds the marker\n"
    "  --titles   only the titles, one a line, exactly as the file holds them\n";

// What marks a title that a UTF-8 terminal would show as garbage.
const char kNotUtf8Mark[] = " (not UTF-8)";

// The count of 24 is typed into this text, while ShowText and ShowJson loop over kEntryFields:
// when that table changes, change the text too.
const char kShowHelp[] =
    "usage: fltsim show FILE VARIATION [--section fltsim.N] [--json]\n"
    "\n"
    "Shows the variation VARIATION (its title, matched as get and set match it, or\n"
    "--section fltsim.N): the section it comes from, its 24 fields\n"
    "(with the values the library reads for missing keys) and the section's\n"
    "other lines, which the library keeps when it rewrites the section.\n"
    "\n"
    "  --json   one JSON object: {\"file\", \"section\", \"default\", \"marked_default\",\n"
    "           \"fields\": {KEY: VALUE}, \"other_lines\": [LINE]} (as list --json)\n";

// The variation the simulator starts with: the one in [fltsim.0]. The text
// marker in ui_variation is a convention of some tools that real files
// rarely follow; it is shown beside, not instead.
bool StartsWith(const Variation& variation) { return variation.number == 0; }

// The DEFAULT cell of the table.
std::string DefaultCell(const Variation& variation) {
  // Number and marker are judged apart, so they may disagree: [fltsim.0] without the marker gives
  // "yes", [fltsim.2] with it gives "marked".
  bool marked = IsDefaultVariation(variation.entry);
  if (StartsWith(variation)) return marked ? "yes, marked" : "yes";
  return marked ? "marked" : "";
}

// Writes by length, neither as a format nor as a C string, so a percent sign or a zero byte in a
// title goes out as data.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The columns a terminal gives `text`: one a character of valid UTF-8, else
// one a byte (what it shows for a byte of another encoding).
size_t Columns(const std::string& text) {
  if (!IsValidUtf8(text)) return text.size();
  size_t columns = 0;
  // Skips continuation bytes, whose top two bits are 10: "É" is C3 89, and 0x89 & 0xC0 is 0x80, so
  // its two bytes add one column.
  for (char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// Pads by columns, since counting bytes would shift the cells after an accented title. Text that
// is too wide comes back uncut, and that test also keeps the unsigned width - columns from
// wrapping round.
std::string Padded(const std::string& text, size_t width) {
  size_t columns = Columns(text);
  return columns >= width ? text : text + std::string(width - columns, ' ');
}

std::string ListTable(const std::vector<const Variation*>& variations) {
  const std::vector<std::string> headings = {"SECTION", "DEFAULT", "TITLE", "UI_VARIATION",
                                             "TEXTURE"};
  // The headings are the first row, so they are measured and padded like the data, and a file
  // without variations still prints them.
  std::vector<std::vector<std::string>> rows = {headings};
  for (const Variation* variation : variations) {
    const FltSimEntry& entry = variation->entry;
    std::string title = entry.title;
    if (!IsValidUtf8(title)) title += kNotUtf8Mark;
    // The cells follow the order of the headings, and there must not be more of them: widths has
    // one slot a heading and is indexed by cell.
    rows.push_back({variation->section, DefaultCell(*variation), title,
                    entry.ui_variation, entry.texture});
  }
  std::vector<size_t> widths(headings.size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Columns(row[i]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      // Two blanks part the columns: with "fltsim.0" as the longest section the width is 8, and
      // "SECTION" is padded to 10. The last cell gets no padding, but an empty one leaves the
      // blanks of the cell before it, which are then stripped.
      line += i + 1 < row.size() ? Padded(row[i], widths[i] + 2) : row[i];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string ListJson(const std::string& path, const std::vector<const Variation*>& variations) {
  JsonWriter json;
  json.BeginObject();
  json.Member("file", path);
  // This member is left out when no package root is found, so a reader of the JSON must treat it
  // as optional.
  if (auto root = FindPackageRoot(TextPath(path))) json.Member("package", PathText(*root));
  json.Key("variations");
  json.BeginArray();
  for (const Variation* variation : variations) {
    const FltSimEntry& entry = variation->entry;
    json.BeginObject();
    json.Member("section", variation->section);
    json.Member("default", StartsWith(*variation));
    json.Member("marked_default", IsDefaultVariation(entry));
    json.Member("title", entry.title);
    json.Member("ui_variation", entry.ui_variation);
    json.Member("texture", entry.texture);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Finish();
}

std::string ShowText(const Variation& variation) {
  const FltSimEntry& entry = variation.entry;
  size_t width = 0;
  // The longest key sets the value column for the whole listing, so all keys must be measured
  // before the first line is built.
  for (const EntryField& field : kEntryFields) width = std::max(width, std::string(field.key).size());
  std::string out = Padded("section", width + 2) + variation.section +
                    (StartsWith(variation) ? " (default variation)" : "") +
                    (IsDefaultVariation(entry) ? " (marked default)" : "") + "\n";
  for (const EntryField& field : kEntryFields) {
    // The table pairs a key with a pointer to member, so a field added to kEntryFields shows up
    // here and in ShowJson without a change to either.
    out += Padded(field.key, width + 2) + entry.*field.member + "\n";
  }
  if (!variation.other_lines.empty()) {
    out += "other lines:\n";
    for (const std::string& line : variation.other_lines) out += "  " + line + "\n";
  }
  return out;
}

std::string ShowJson(const std::string& path, const Variation& variation) {
  const FltSimEntry& entry = variation.entry;
  JsonWriter json;
  json.BeginObject();
  json.Member("file", path);
  json.Member("section", variation.section);
  json.Member("default", StartsWith(variation));
  json.Member("marked_default", IsDefaultVariation(entry));
  json.Key("fields");
  json.BeginObject();
  for (const EntryField& field : kEntryFields) json.Member(field.key, entry.*field.member);
  json.EndObject();
  json.Key("other_lines");
  json.BeginArray();
  // With no other lines the array is still written, empty, whereas ShowText drops its heading.
  for (const std::string& line : variation.other_lines) json.String(line);
  json.EndArray();
  json.EndObject();
  return json.Finish();
}

}  // namespace

int RunList(const Words& words) {
  Arguments arguments = Arguments::Parse(words, {{"json", false}, {"titles", false}});
  if (arguments.help()) {
    Print(kListHelp);
    return kExitOk;
  }
  const std::vector<std::string>& paths = arguments.OneOrMore("PATH");
  const bool json = arguments.flag("json");
  const bool titles = arguments.flag("titles");
  if (json && titles) throw UsageError("--json and --titles cannot be given together");
  std::vector<FoundFile> files = FindConfigFiles(paths);
  // A table goes without its file name only if the user named that very file. A folder that holds
  // a single aircraft.cfg also gives one file, but its path differs from the argument, so the name
  // is printed.
  const bool only_file = files.size() == 1 && paths.size() == 1 && files[0].path == paths[0];
  int status = kExitOk;
  bool first = true;
  for (const FoundFile& file : files) {
    std::vector<Variation> variations;
    // A failure met while searching comes in with the file and is reported the same way as a
    // failed read; such a file is not opened again.
    Status read = file.unreadable;
    if (read.ok()) read = ReadVariations(file.path.c_str(), &variations);
    if (!read.ok()) {
      // A good file later on does not reset this, so one unreadable file is enough to change the
      // exit status; after several, the last one's status is returned.
      status = ReportUnreadable(file.path, read);
      continue;
    }
    std::vector<const Variation*> by_title = VariationsByTitle(variations);
    if (json) {
      Print(ListJson(file.path, by_title));
    } else if (titles) {
      for (const Variation* variation : by_title) Print(variation->entry.title + "\n");
    } else {
      // The blank line goes between tables. Since `first` is cleared only after a file has been
      // printed, an unreadable file at the start does not leave a blank line on top.
      Print((first ? "" : "\n") + (only_file ? "" : file.path + ":\n") + ListTable(by_title));
    }
    first = false;
  }
  return status;
}

int RunShow(const Words& words) {
  Arguments arguments = Arguments::Parse(words, {{"json", false}, kSectionOption});
  if (arguments.help()) {
    Print(kShowHelp);
    return kExitOk;
  }
  const FileVariationArguments taken = FileAndVariationFrom(arguments);
  const std::string& path = taken.path;
  const VariationChoice& choice = taken.choice;
  std::vector<Variation> variations;
  if (Status read = ReadVariations(path.c_str(), &variations); !read.ok()) {
    return ReportUnreadable(path, read);
  }
  const Variation* variation = nullptr;
  // On success the pointer leads into `variations`, so it is used only after this check and while
  // that vector lives.
  if (Status found = ChooseVariation(variations, choice, &variation); !found.ok()) {
    return ReportFailure(path, found);
  }
  Print(arguments.flag("json") ? ShowJson(path, *variation) : ShowText(*variation));
  return kExitOk;
}

}  // namespace fltsim::cli
