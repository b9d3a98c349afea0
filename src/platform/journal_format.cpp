#include "platform/journal_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/content_digest.h"

namespace fltsim::platform {
namespace {

constexpr std::string_view kMagic = "fltsim rollback journal 2 ";
// A header line is far shorter; a longer one is not ours.
constexpr size_t kMaxHeaderLine = 200;

// Takes one number, and the space after it, off the front of `*line`.
bool TakeNumber(std::string_view* line, int base, uint64_t* value) {
  size_t stop = std::min(line->find(' '), line->size());
  if (stop == 0) return false;
  const char* first = line->data();
  auto [last, error] = std::from_chars(first, first + stop, *value, base);
  if (error != std::errc{} || last != first + stop) return false;
  line->remove_prefix(stop == line->size() ? stop : stop + 1);
  return true;
}

uint64_t Checksum(std::initializer_list<std::string_view> parts) {
  uint64_t hash = kFnv1a64Basis;
  for (std::string_view part : parts) hash = ContentDigest(part, hash);
  return hash;
}

}  // namespace

std::string JournalHeader(const JournalRecord& record) {
  char numbers[160];
  int length = std::snprintf(
      numbers, sizeof numbers, "%llx %llx %llu %llu %llu %016llx\n",
      static_cast<unsigned long long>(record.file.volume),
      static_cast<unsigned long long>(record.file.index),
      static_cast<unsigned long long>(record.path.size()),
      static_cast<unsigned long long>(record.old_bytes.size()),
      static_cast<unsigned long long>(record.new_bytes.size()),
      static_cast<unsigned long long>(Checksum({record.path, record.old_bytes, record.new_bytes})));
  std::string header(kMagic);
  header.append(numbers, static_cast<size_t>(length));
  header += record.path;
  return header;
}

JournalContents InspectJournal(std::string_view journal) {
  JournalContents contents;
  // A writer killed while writing the header leaves a prefix of it.
  if (journal.size() < kMagic.size()) {
    contents.state =
        kMagic.starts_with(journal) ? JournalState::kIncomplete : JournalState::kForeign;
    return contents;
  }
  if (!journal.starts_with(kMagic)) return contents;
  contents.state = JournalState::kIncomplete;
  size_t end_of_line = journal.find('\n');
  if (end_of_line == std::string_view::npos || end_of_line > kMaxHeaderLine) return contents;
  std::string_view line = journal.substr(kMagic.size(), end_of_line - kMagic.size());
  std::string_view rest = journal.substr(end_of_line + 1);
  JournalRecord record;
  uint64_t path_length = 0, old_length = 0, new_length = 0, checksum = 0;
  if (!TakeNumber(&line, 16, &record.file.volume) || !TakeNumber(&line, 16, &record.file.index) ||
      !TakeNumber(&line, 10, &path_length) || !TakeNumber(&line, 10, &old_length) ||
      !TakeNumber(&line, 10, &new_length) || !TakeNumber(&line, 16, &checksum) || !line.empty()) {
    return contents;
  }
  // Each length is checked against what is left before it is used, so that
  // none can wrap around.
  auto take = [&rest](uint64_t length, std::string_view* part) {
    if (length > rest.size()) return false;
    *part = rest.substr(0, static_cast<size_t>(length));
    rest.remove_prefix(static_cast<size_t>(length));
    return true;
  };
  if (!take(path_length, &record.path) || !take(old_length, &record.old_bytes) ||
      new_length != rest.size() || !take(new_length, &record.new_bytes)) {
    return contents;
  }
  if (Checksum({record.path, record.old_bytes, record.new_bytes}) != checksum) return contents;
  contents.state = JournalState::kComplete;
  contents.record = record;
  return contents;
}

Rollback JudgeRollback(const JournalRecord& record, std::string_view current) {
  std::string_view old_bytes = record.old_bytes;
  std::string_view new_bytes = record.new_bytes;
  if (current == old_bytes) return Rollback::kNothingToDo;
  // The save reserves the new size first (zeros past the old end), writes
  // the new bytes from the start, then cuts the file to their length; a
  // power loss may keep any mix of those blocks, but never a byte or a
  // length from anywhere else.
  if (current.size() > std::max(old_bytes.size(), new_bytes.size())) return Rollback::kChangedSince;
  if (current.size() < std::min(old_bytes.size(), new_bytes.size())) return Rollback::kChangedSince;
  for (size_t i = 0; i < current.size(); ++i) {
    char c = current[i];
    bool was_old = i < old_bytes.size() ? c == old_bytes[i] : c == '\0';
    bool is_new = i < new_bytes.size() && c == new_bytes[i];
    if (!was_old && !is_new) return Rollback::kChangedSince;
  }
  return Rollback::kWriteOldBytes;
}

Status LeftAlone(std::string why, bool for_writing, std::string* warning) {
  if (for_writing) return Status::RefusedFile(std::move(why) + "; nothing was written");
  *warning = std::move(why) + "; the file is read as it is";
  return Status::Ok();
}

Status ApplyJournal(std::string_view bytes, const JournalSteps& steps) {
  auto left_alone = [&](const std::string& why) {
    return LeftAlone(steps.target + ": " + why, steps.for_writing, steps.warning);
  };
  JournalContents journal = InspectJournal(bytes);
  if (journal.state == JournalState::kForeign) {
    return left_alone(steps.journal + " is not a journal this version of fltsim reads: left alone");
  }
  if (journal.state == JournalState::kIncomplete) {
    steps.remove_journal();  // its writer died writing it, before touching the file
    return Status::Ok();
  }
  if (journal.record.file != steps.target_identity()) {
    return left_alone(steps.journal + " is the journal of another file: left alone");
  }
  std::string current;
  if (Status read = steps.read_target(&current); !read.ok()) return read;
  switch (JudgeRollback(journal.record, current)) {
    case Rollback::kChangedSince:
      return left_alone(
          "a save of it by fltsim was cut short, and the file was changed since; its bytes from "
          "before that save are kept in " +
          steps.journal + ": compare them, then remove " + steps.journal);
    case Rollback::kWriteOldBytes:
      if (Status restored = steps.write_back(journal.record.old_bytes); !restored.ok()) {
        return restored;
      }
      break;
    case Rollback::kNothingToDo:
      break;
  }
  // One that stays is applied again by the next call, which changes nothing.
  steps.remove_journal();
  return Status::Ok();
}

std::string SideFileName(std::string_view name, std::string_view suffix, size_t max_length) {
  std::string whole = "." + std::string(name) + std::string(suffix);
  if (whole.size() <= max_length) return whole;
  constexpr size_t kHashLength = 9;  // "~" and 8 hex digits
  if (1 + kHashLength + suffix.size() > max_length) return {};
  uint32_t hash = 2166136261u;  // FNV-1a, 32 bits: only to tell long names apart
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char digest[kHashLength + 1];
  std::snprintf(digest, sizeof digest, "~%08x", hash);
  size_t kept = max_length - 1 - kHashLength - suffix.size();
  return "." + std::string(name.substr(0, kept)) + digest + std::string(suffix);
}

Status ChangedMeanwhile(const std::string& target) {
  return Status::Busy(target +
                      ": changed by another program while fltsim was editing it; nothing was "
                      "written, so that its change stays: try again");
}

Status NotRegularFile(const std::string& path) {
  return Status::Unsupported(path + ": not a regular file");
}

}  // namespace fltsim::platform
