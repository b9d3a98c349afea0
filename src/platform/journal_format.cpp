#include "platform/journal_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace fltsim::platform {
namespace {

constexpr std::string_view kMagic = "fltsim rollback journal 1 ";
// A header line is far shorter; a longer one is not ours.
constexpr size_t kMaxHeaderLine = 160;

// Reads one decimal or hex number of the header, ending at a space or at
// the end of `*line`, and removes it with the space; false when it is not
// exactly a number.
bool TakeNumber(std::string_view* line, int base, uint64_t* value) {
  size_t stop = std::min(line->find(' '), line->size());
  if (stop == 0) return false;
  const char* first = line->data();
  auto [last, error] = std::from_chars(first, first + stop, *value, base);
  if (error != std::errc{} || last != first + stop) return false;
  line->remove_prefix(stop == line->size() ? stop : stop + 1);
  return true;
}

uint64_t Checksum(std::string_view path, std::string_view old_bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (std::string_view part : {path, old_bytes}) {
    for (char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes) { return Checksum({}, bytes); }

std::string JournalHeader(std::string_view old_bytes, const JournalOwner* owner) {
  std::string_view path = owner != nullptr ? owner->path : std::string_view();
  char numbers[96];
  int length = std::snprintf(numbers, sizeof numbers, "%llu %016llx",
                             static_cast<unsigned long long>(old_bytes.size()),
                             static_cast<unsigned long long>(Checksum(path, old_bytes)));
  std::string header = std::string(kMagic) + std::string(numbers, static_cast<size_t>(length));
  if (owner != nullptr) {
    length = std::snprintf(numbers, sizeof numbers, " %llx %llx %llu",
                           static_cast<unsigned long long>(owner->device),
                           static_cast<unsigned long long>(owner->inode),
                           static_cast<unsigned long long>(path.size()));
    header.append(numbers, static_cast<size_t>(length));
  }
  header += '\n';
  header += path;
  return header;
}

JournalContents InspectJournal(std::string_view journal) {
  JournalContents contents;
  // A writer killed while writing the header leaves a prefix of it.
  if (journal.size() < kMagic.size()) {
    contents.state = kMagic.starts_with(journal) ? JournalState::kIncomplete : JournalState::kForeign;
    return contents;
  }
  if (!journal.starts_with(kMagic)) return contents;
  contents.state = JournalState::kIncomplete;
  size_t end_of_line = journal.find('\n');
  if (end_of_line == std::string_view::npos || end_of_line > kMaxHeaderLine) return contents;
  std::string_view line = journal.substr(kMagic.size(), end_of_line - kMagic.size());
  std::string_view rest = journal.substr(end_of_line + 1);
  uint64_t length = 0, checksum = 0, path_length = 0;
  JournalOwner owner;
  if (!TakeNumber(&line, 10, &length) || !TakeNumber(&line, 16, &checksum)) return contents;
  bool has_owner = !line.empty();
  if (has_owner && (!TakeNumber(&line, 16, &owner.device) || !TakeNumber(&line, 16, &owner.inode) ||
                    !TakeNumber(&line, 10, &path_length) || !line.empty())) {
    return contents;
  }
  if (path_length > rest.size() || rest.size() - path_length != length) return contents;
  // Both fit a size_t now: neither is larger than the journal.
  owner.path = rest.substr(0, static_cast<size_t>(path_length));
  std::string_view old_bytes = rest.substr(static_cast<size_t>(path_length));
  if (Checksum(owner.path, old_bytes) != checksum) return contents;
  contents.state = JournalState::kComplete;
  contents.old_bytes = old_bytes;
  contents.has_owner = has_owner;
  if (has_owner) contents.owner = owner;
  return contents;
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

}  // namespace fltsim::platform
