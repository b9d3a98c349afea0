/*
 * Turns an import's plan and progress into journal text and reads that text back with strict
 * checks. The record functions only build strings; in cli/import_completion.cpp the caller appends
 * them to the file. ParseJournal reads header, plan, then progress records in that order, and sets
 * `planned` only once the plan's digest matches, so a cut journal comes back Ok but unplanned.
 * RollBack and RollForward act on the resulting ImportJournal, so writer and parser must change
 * together.
 */
#include "import_journal.h"

#include <charconv>

#include "core_api/basics.h"
#include "core_api/reading_rules.h"

namespace fltsim::cli {
namespace {

// The trailing space is part of the prefix: ParseJournal cuts this many characters off and decodes
// the rest as the file name.
constexpr std::string_view kMagic = "fltsim-import 1 ";

// Escapes spaces, control bytes, non-ASCII bytes and '%' itself, so an encoded name never holds
// the space or line break that separates words and records: "texture.Red 1" becomes
// "texture.Red%201".
std::string Encoded(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    // Where char is signed, a byte from 0x80 up would be negative and give a negative index into
    // kHex below.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses Encoded. Fails on an empty result and on a '%' without two hex digits after it; `name`
// may then hold a partial result.
bool Decoded(std::string_view text, std::string* name) {
  name->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name->push_back(text[i]);
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return false;
    auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // The end check refuses a pair such as "4G", where from_chars succeeds after one digit.
    if (error != std::errc() || end != text.data() + i + 3) return false;
    name->push_back(static_cast<char>(value));
    i += 2;
  }
  return !name->empty();
}

// Sixteen digits hold the largest 64-bit value. to_chars writes no terminator, so the string's
// length comes from `end`.
std::string Hex(uint64_t value) {
  char text[17];
  auto [end, error] = std::to_chars(text, text + 16, value, 16);
  (void)error;
  return std::string(text, end);
}

// Accepts only text that is a number to its last character; a value too large for Number fails
// rather than wraps.
template <typename Number>
bool ParseNumber(std::string_view text, int base, Number* value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at every single space, so a doubled or trailing space yields an empty word and the
// callers' word counts refuse the line. Even an empty line gives one word, which makes words[0]
// valid.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t begin = 0;
  while (begin <= line.size()) {
    size_t end = line.find(' ', begin);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

// A folder an import may install: one name beside the file.
bool IsFolderName(const std::string& name) {
  std::string folded = ini::FoldName(name);
  bool kind = folded.rfind("texture.", 0) == 0 || folded.rfind("model.", 0) == 0;
  // The name is later joined to the aircraft folder, so a separator or colon could lead out of it.
  // A NUL can arrive as "%00".
  return kind && name.find_first_of("/\\:") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Four words mean a plain install, seven an install that replaces a folder, whose name may differ
// from the new one only as NamesEqual allows. On failure `folder` may be half filled.
bool ParseFolder(std::string_view line, PlannedFolder* folder) {
  std::vector<std::string_view> words = Words(line);
  if ((words.size() != 4 && words.size() != 7) || words[0] != "folder") return false;
  if (!Decoded(words[1], &folder->name) || !IsFolderName(folder->name) ||
      !ParseNumber(words[2], 10, &folder->id.volume) ||
      !ParseNumber(words[3], 10, &folder->id.index)) {
    return false;
  }
  if (words.size() == 4) return true;
  return Decoded(words[4], &folder->replaced) && ini::NamesEqual(folder->replaced, folder->name) &&
         folder->replaced.find_first_of("/\\:") == std::string::npos &&
         ParseNumber(words[5], 10, &folder->replaced_id.volume) &&
         ParseNumber(words[6], 10, &folder->replaced_id.index);
}

// Leaves `name` empty, which is how PlanRecord, RollBack and RollForward recognise a removal.
bool ParseRemoval(std::string_view line, PlannedFolder* folder) {
  std::vector<std::string_view> words = Words(line);
  return words.size() == 4 && words[0] == "remove" && Decoded(words[1], &folder->replaced) &&
         IsFolderName(folder->replaced) && ParseNumber(words[2], 10, &folder->replaced_id.volume) &&
         ParseNumber(words[3], 10, &folder->replaced_id.index);
}

Status NotOurs(const std::string& what) {
  return Status::Invalid("does not read as an import journal fltsim wrote (" + what + ")");
}

}  // namespace

std::string JournalHeader(std::string_view file_name) {
  return std::string(kMagic) + Encoded(file_name) + "\n";
}

std::string PlanRecord(const ImportPlan& plan) {
  std::string record = "plan " + std::to_string(plan.folders.size()) + " " + Hex(plan.old_digest) +
                       " " + Hex(plan.new_digest) + " " + (plan.backup ? "1" : "0") +
                       (plan.trash ? " trash" : "") + "\n";
  for (const PlannedFolder& folder : plan.folders) {
    if (folder.name.empty()) {
      record += "remove " + Encoded(folder.replaced) + " " +
                std::to_string(folder.replaced_id.volume) + " " +
                std::to_string(folder.replaced_id.index) + "\n";
      continue;
    }
    record += "folder " + Encoded(folder.name) + " " + std::to_string(folder.id.volume) + " " +
              std::to_string(folder.id.index);
    if (!folder.replaced.empty()) {
      record += " " + Encoded(folder.replaced) + " " + std::to_string(folder.replaced_id.volume) +
                " " + std::to_string(folder.replaced_id.index);
    }
    record += "\n";
  }
  // The digest covers everything from "plan" through the last folder's line break, the same bytes
  // ParseJournal cuts out to compare.
  return record + "end " + Hex(ContentDigest(record)) + "\n";
}

std::string BackupRecord(std::string_view backup_name) {
  return "backup " + Encoded(backup_name) + "\n";
}

std::string TrashRecord(std::string_view folder_name) {
  return "trash " + Encoded(folder_name) + "\n";
}

Status ParseJournal(std::string_view text, std::string_view file_name, ImportJournal* journal) {
  *journal = ImportJournal();
  // Only whole lines count: a line the kill cut was never acted on.
  std::vector<std::string_view> lines;
  // Offsets of the lines in `text`, needed to recover the plan's exact bytes for its digest.
  std::vector<size_t> starts;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string_view::npos;
       begin = end + 1, end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    starts.push_back(begin);
  }
  std::string header = JournalHeader(file_name);
  if (lines.empty()) {
    // Cut while it was created: nothing was staged yet.
    bool prefix = text.size() < header.size() &&
                  ini::NamesEqual(text, std::string_view(header).substr(0, text.size()));
    return prefix ? Status::Ok() : NotOurs("no header");
  }
  std::string named;
  // The prefix test must come first: substr throws if the line is shorter than kMagic.
  if (lines[0].substr(0, kMagic.size()) != kMagic ||
      !Decoded(lines[0].substr(kMagic.size()), &named) || !ini::NamesEqual(named, file_name)) {
    return NotOurs("its header names no import of " + std::string(file_name));
  }
  if (lines.size() == 1) return Status::Ok();

  std::vector<std::string_view> plan = Words(lines[1]);
  size_t count = 0;
  ImportPlan& parsed = journal->plan;
  bool trash = plan.size() == 6 && plan[5] == "trash";
  // With the optional word gone, both forms have five words.
  if (trash) plan.pop_back();
  if (plan.size() != 5 || plan[0] != "plan" || !ParseNumber(plan[1], 10, &count) ||
      !ParseNumber(plan[2], 16, &parsed.old_digest) ||
      !ParseNumber(plan[3], 16, &parsed.new_digest) || (plan[4] != "0" && plan[4] != "1")) {
    return NotOurs("line 2");
  }
  parsed.backup = plan[4] == "1";
  parsed.trash = trash;
  size_t end_line = 2 + count;
  if (count > lines.size()) return Status::Ok();  // the plan was cut: never acted on
  for (size_t i = 2; i < end_line && i < lines.size(); ++i) {
    PlannedFolder folder;
    if (!ParseFolder(lines[i], &folder)) {
      folder = PlannedFolder();  // the line may be a removal
      if (!ParseRemoval(lines[i], &folder)) return NotOurs("line " + std::to_string(i + 1));
    }
    parsed.folders.push_back(std::move(folder));
  }
  if (end_line >= lines.size()) {
    journal->plan = ImportPlan();
    return Status::Ok();  // cut before its end: never acted on
  }
  uint64_t check = 0;
  std::string_view record = text.substr(starts[1], starts[end_line] - starts[1]);
  if (lines[end_line].substr(0, 4) != "end " ||
      !ParseNumber(lines[end_line].substr(4), 16, &check) || check != ContentDigest(record)) {
    return NotOurs("the plan does not match its check");
  }
  journal->planned = true;
  // Progress records must come in a possible order: "committed" and "undone" exclude each other,
  // neither may repeat, and nothing may follow "undone".
  for (size_t i = end_line + 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // The constants end in a line break, which `lines` does not keep.
    if (line == kCommittedRecord.substr(0, kCommittedRecord.size() - 1) && !journal->committed &&
        !journal->undone) {
      journal->committed = true;
    } else if (line == kUndoneRecord.substr(0, kUndoneRecord.size() - 1) && !journal->undone &&
               !journal->committed) {
      journal->undone = true;
    } else if (line.substr(0, 7) == "backup " && !journal->undone &&
               Decoded(line.substr(7), &named) &&
               named.find_first_of("/\\:") == std::string::npos &&
               ini::FoldName(named).rfind(ini::FoldName(file_name) + ".bak", 0) == 0) {
      // Only a committed import keeps backups (its "committed" record may
      // be missing when it could not be written).
      journal->backup_name = named;
      journal->committed = true;
    } else if (line.substr(0, 6) == "trash " && journal->committed && journal->plan.trash &&
               Decoded(line.substr(6), &named) &&
               named.find_first_of("/\\:") == std::string::npos) {
      journal->trashing.push_back(named);
    } else {
      return NotOurs("line " + std::to_string(i + 1));
    }
  }
  return Status::Ok();
}

}  // namespace fltsim::cli
