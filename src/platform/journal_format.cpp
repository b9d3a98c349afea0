#include "platform/journal_format.h"

#include <charconv>
#include <cstdio>

namespace fltsim::platform {
namespace {

constexpr std::string_view kMagic = "fltsim rollback journal 1 ";

// Reads a decimal or hex number up to `end` from the start of `text`,
// removing it and the delimiter; false when it is not exactly that.
bool TakeNumber(std::string_view* text, char end, int base, uint64_t* value) {
  size_t stop = text->find(end);
  if (stop == std::string_view::npos || stop == 0) return false;
  const char* first = text->data();
  auto [last, error] = std::from_chars(first, first + stop, *value, base);
  if (error != std::errc{} || last != first + stop) return false;
  text->remove_prefix(stop + 1);
  return true;
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

std::string JournalHeader(std::string_view old_bytes) {
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "%llu %016llx\n",
                static_cast<unsigned long long>(old_bytes.size()),
                static_cast<unsigned long long>(Fnv1a64(old_bytes)));
  return std::string(kMagic) + numbers;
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
  std::string_view rest = journal.substr(kMagic.size());
  uint64_t length = 0, checksum = 0;
  if (!TakeNumber(&rest, ' ', 10, &length) || !TakeNumber(&rest, '\n', 16, &checksum)) {
    return contents;
  }
  if (rest.size() != length || Fnv1a64(rest) != checksum) return contents;
  contents.state = JournalState::kComplete;
  contents.old_bytes = rest;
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
