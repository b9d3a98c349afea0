/*
 * Turns sections headed "fltsim." without a readable number into ordinary variations, inside an
 * edit the caller owns. It collects the candidates, compares their titles with the readable
 * variations and with each other, then removes and re-adds them one by one. A title clash is thus
 * refused before the edit is touched, but a failure in the last phase leaves it partly changed, so
 * the caller may commit only on Ok.
 */
#include "misnamed_sections.h"

#include <memory>
#include <optional>

#include "core_api/file_edit.h"
#include "core_api/reading_rules.h"
#include "core_api/variations.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "sim_value.h"
#include "variations.h"

namespace fltsim::cli {

bool IsMisnamedVariation(std::string_view name) {
  return ini::FoldName(name).rfind("fltsim.", 0) == 0 && !ParseVariationNumber(name);
}

Status AdoptMisnamedSections(profile::Edit& edit, std::vector<AdoptedSection>* adopted) {
  adopted->clear();
  struct Found {
    std::string name;
    CachedEntry entry;
  };
  std::vector<Found> found;
  // Nothing is removed during the visit: names are copied out of their views, and the edit changes
  // only in the last loop.
  profile::VisitSections(edit, [&](std::string_view name, std::string_view body) {
    if (!IsMisnamedVariation(name)) return;
    std::optional<CachedEntry> entry = ReadVariation(body);
    if (!entry || ini::TrimBlanks(entry->title()).empty()) return;
    found.push_back({std::string(name), std::move(*entry)});
  });
  if (found.empty()) return Status::Ok();

  std::vector<Variation> variations;
  if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
  for (size_t i = 0; i < found.size(); ++i) {
    std::string title(found[i].entry.title());
    const std::string where = "[" + found[i].name + "] ";
    if (const Variation* same = FindBySimTitle(variations, title)) {
      return Status::Invalid(where + "has the title " + QuotedText(same->entry.title) + " of [" +
                             same->section + "]; rename or delete one first");
    }
    // Comparing with earlier candidates only covers each pair once; the message opens with the
    // later section.
    for (size_t j = 0; j < i; ++j) {
      if (SameSimTitle(found[j].entry.title(), title)) {
        return Status::Invalid(where + "has the title " + QuotedText(title) + " of [" +
                               found[j].name + "]; rename or delete one first");
      }
    }
  }
  for (Found& section : found) {
    std::string title(section.entry.title());
    bool removed = false;
    if (Status gone = profile::RemoveSectionWithContent(edit, section.name, &removed); !gone.ok()) {
      return gone;
    }
    if (Status added = core_api::AddWholeVariation(edit, section.entry); !added.ok()) {
      // Only kInvalid is rebuilt with the section's name in front; other failures keep their own
      // code and text.
      return added.code() == Status::Code::kInvalid
                 ? Status::Invalid("[" + section.name + "]: " + added.message())
                 : added;
    }
    adopted->push_back({section.name, title});
  }
  return Status::Ok();
}

}  // namespace fltsim::cli
