/*
 * Compares a block with the variations the caller has read from the file. FillNamesFromDefault
 * changes the block, in memory only; CheckSameAircraft changes nothing and answers with a Status.
 */
#include "block_fit.h"

#include <set>

#include "core_api/reading_rules.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "sim_value.h"

namespace fltsim::cli {

std::vector<std::string> FillNamesFromDefault(const std::vector<Variation>& variations,
                                              SnippetBlock* block) {
  const Variation* zero = nullptr;
  for (const Variation& variation : variations) {
    if (variation.number == 0) zero = &variation;
  }
  std::vector<std::string> filled;
  if (zero == nullptr) return filled;
  struct Name {
    const char* key;
    std::string FltSimEntry::*member;
  };
  const Name names[] = {{"ui_manufacturer", &FltSimEntry::ui_manufacturer},
                        {"ui_type", &FltSimEntry::ui_type},
                        {"ui_typerole", &FltSimEntry::ui_typerole}};
  FltSimEntry entry = block->entry.entry();
  for (const Name& name : names) {
    // A value of blanks counts as empty on both sides: it is filled in the block, and never copied
    // from the default.
    if (!ini::TrimBlanks(entry.*name.member).empty()) continue;
    const std::string& known = zero->entry.*name.member;
    if (ini::TrimBlanks(known).empty()) continue;
    entry.*name.member = known;
    filled.push_back(name.key);
  }
  // A block with nothing to fill is not written to at all.
  if (!filled.empty()) block->entry.set_entry(entry);
  return filled;
}

Status CheckSameAircraft(const std::vector<Variation>& variations, const SnippetBlock& block,
                         bool force) {
  if (force) return Status::Ok();
  std::string sim = ini::FoldName(SimValue(block.entry.entry().sim));
  if (sim.empty()) return Status::Ok();
  std::set<std::string> sims;  // folded
  std::string shown;           // as the file writes them
  for (const Variation& variation : variations) {
    std::string own = SimValue(variation.entry.sim);
    // insert reports false for a sim already seen, so A320 and a320 are listed once in the
    // message, in the spelling met first.
    if (own.empty() || !sims.insert(ini::FoldName(own)).second) continue;
    shown += (shown.empty() ? "" : ", ") + QuotedText(own);
  }
  // With no sims in the file there is nothing to compare with, so the block passes.
  if (sims.empty() || sims.count(sim) != 0) return Status::Ok();
  return Status::Invalid(block.where() + ": sim=" + SimValue(block.entry.entry().sim) +
                         " matches none of the aircraft's variations (they use " + shown +
                         "): the repaint is for another aircraft; --force imports it anyway");
}

}  // namespace fltsim::cli
