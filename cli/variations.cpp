/*
 * Reads a file's variation sections into Variation values and looks them up by title. The path
 * overload of ReadVariations opens an edit, deals with a failed open, a recovery warning and a
 * leftover import, then passes the edit to the other overload, which fills the list. The lookups
 * return pointers into the vector they are given, so it must stay alive and unchanged while they
 * are used.
 */
#include "variations.h"

#include <cstdio>
#include <map>
#include <string>

#include "core_api/file_services.h"
#include "import_recovery.h"
#include "sim_value.h"

namespace fltsim::cli {

Status ReadVariations(const char* path, std::vector<Variation>* variations) {
  // Cleared before the open, so a failure leaves an empty list and not the caller's earlier one.
  variations->clear();
  // One edit for all reads, never committed: the file is read once and
  // left alone.
  profile::Edit edit(path, profile::Checks::kOpenable);
  if (!edit.status().ok()) return WhyUnopened(path, edit.status());
  WarnOfRecovery(edit);
  (void)SettleImport(edit, ImportAccess::kReading);  // warns of what it leaves alone
  return ReadVariations(edit, variations);
}

Status WhyUnopened(const char* path, const Status& failed) {
  std::string bytes;
  // The bytes are dropped; only the read's own error is wanted. If the read succeeds, it explains
  // nothing and the edit's status is returned.
  if (Status read = platform::ReadWholeFile(path, &bytes); !read.ok()) return read;
  return failed;
}

void WarnOfRecovery(const profile::Edit& edit) {
  if (std::string warning = edit.warning(); !warning.empty()) {
    std::fprintf(stderr, "fltsim: warning: %s\n", warning.c_str());
  }
}

Status ReadVariations(const profile::Edit& edit, std::vector<Variation>* variations) {
  variations->clear();
  std::vector<core_api::FileVariation> read = core_api::ReadFileVariations(edit);
  variations->reserve(read.size());
  for (core_api::FileVariation& file_variation : read) {
    Variation variation;
    variation.number = file_variation.number;
    variation.section = VariationSectionName(file_variation.number);
    variation.entry = file_variation.entry.entry();
    // The lines are views, copied into strings here because the path overload's edit is gone once
    // it returns.
    for (std::string_view line : file_variation.entry.other_lines()) {
      variation.other_lines.emplace_back(line);
    }
    variations->push_back(std::move(variation));
  }
  return Status::Ok();
}

std::vector<const Variation*> VariationsByTitle(const std::vector<Variation>& variations) {
  // The map's key order is the title order: plain byte order, so "Zulu" comes before "alpha".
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

const core_api::FileVariation* FindByTitle(const std::vector<core_api::FileVariation>& variations,
                                           std::string_view title) {
  for (const core_api::FileVariation& variation : variations) {
    if (variation.entry.title() == title) return &variation;
  }
  return nullptr;
}

const Variation* FindBySimTitle(const std::vector<Variation>& variations,
                                const std::string& title) {
  // The whole list is searched for the exact title first, so an exact match in a later section
  // wins over an earlier one that is only the same to the simulator.
  if (const Variation* exact = FindByTitle(variations, title)) return exact;
  std::string wanted = SimValue(title);
  for (const Variation& variation : variations) {
    if (SimValue(variation.entry.title) == wanted) return &variation;
  }
  return nullptr;
}

}  // namespace fltsim::cli
