#include "variations.h"

#include <cstdio>
#include <map>
#include <string>

#include "entries/entry_record.h"
#include "entries/variation_sections.h"
#include "import_recovery.h"
#include "profile/profile.h"
#include "platform/file_system.h"
#include "sim_value.h"

namespace fltsim::cli {

Status ReadVariations(const char* path, std::vector<Variation>* variations) {
  variations->clear();
  // The open check says only that the file cannot be opened; reading it
  // first names the reason (missing, a directory, no permission).
  std::string bytes;
  if (Status read = platform::ReadWholeFile(path, &bytes); !read.ok()) return read;
  // One edit for all reads, never committed: the file is parsed once and
  // left alone.
  profile::Edit edit(path, profile::Checks::kOpenable);
  if (!edit.status().ok()) return edit.status();
  WarnOfRecovery(edit);
  (void)SettleImport(edit, ImportAccess::kReading);  // warns of what it leaves alone
  return ReadVariations(edit, variations);
}

void WarnOfRecovery(const profile::Edit& edit) {
  if (std::string warning = edit.warning(); !warning.empty()) {
    std::fprintf(stderr, "fltsim: warning: %s\n", warning.c_str());
  }
}

Status ReadVariations(const profile::Edit& edit, std::vector<Variation>* variations) {
  variations->clear();
  for (int number : ListVariationNumbers(edit)) {
    Variation variation;
    variation.number = number;
    variation.section = VariationSectionName(number);
    if (!profile::SectionHasContent(edit, variation.section)) continue;
    Status read = LoadFltSimEntry(edit, variation.section, &variation.entry);
    if (!read.ok()) return read;
    variation.other_lines = LoadOtherSectionLines(edit, variation.section);
    variations->push_back(std::move(variation));
  }
  return Status::Ok();
}

std::vector<const Variation*> VariationsByTitle(const std::vector<Variation>& variations) {
  std::map<std::string, const Variation*> by_title;
  for (const Variation& variation : variations) {
    by_title.emplace(variation.entry.title, &variation);  // the first one stays
  }
  std::vector<const Variation*> ordered;
  for (const auto& [title, variation] : by_title) ordered.push_back(variation);
  return ordered;
}

const Variation* FindByTitle(const std::vector<Variation>& variations, const std::string& title) {
  for (const Variation& variation : variations) {
    if (variation.entry.title == title) return &variation;
  }
  return nullptr;
}

const Variation* FindBySimTitle(const std::vector<Variation>& variations,
                                const std::string& title) {
  if (const Variation* exact = FindByTitle(variations, title)) return exact;
  std::string wanted = SimValue(title);
  for (const Variation& variation : variations) {
    if (SimValue(variation.entry.title) == wanted) return &variation;
  }
  return nullptr;
}

}  // namespace fltsim::cli
