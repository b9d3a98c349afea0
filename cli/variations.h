// The variations of a file as the library reads them, with the section each
// one comes from, for the read-only commands.
#ifndef FLTSIM_CLI_VARIATIONS_H
#define FLTSIM_CLI_VARIATIONS_H

#include <string>
#include <vector>

#include "core_api/file_edit.h"
#include "core_api/variations.h"
#include "fltsim.h"

namespace fltsim::cli {

struct Variation {
  int number = 0;
  std::string section;  // "fltsim.N"
  FltSimEntry entry;                    // the 24 fields
  std::vector<std::string> other_lines;  // the section's other lines
};

// Every variation section with content, in section order, read exactly as
// loading the cache reads it: one read of the file, one pass over it. The
// file is not written; what a killed import of it left is ended first
// (import_recovery.h).
Status ReadVariations(const char* path, std::vector<Variation>* variations);
// The reason to give for an edit of `path` that failed as `failed` before it
// read the file: the open check says only that the file cannot be opened,
// and a read of it names why (missing, a directory, no permission).
Status WhyUnopened(const char* path, const Status& failed);

// Prints why a reading edit reads its file as it is (a journal that
// recovery left alone), if it does.
void WarnOfRecovery(const profile::Edit& edit);

// The same within an edit that has read the file, as it holds it now. (A
// command that needs only the titles, to choose one variation, takes
// core_api::ReadFileVariations, which copies no field of a large file.)
Status ReadVariations(const profile::Edit& edit, std::vector<Variation>* variations);

// The variations the cache keeps, in title order: for a title in several
// sections, the lowest-numbered one.
std::vector<const Variation*> VariationsByTitle(const std::vector<Variation>& variations);

// The one of `title` that the cache keeps, or null.
const Variation* FindByTitle(const std::vector<Variation>& variations, const std::string& title);
const core_api::FileVariation* FindByTitle(const std::vector<core_api::FileVariation>& variations,
                                           std::string_view title);

// The first of a title that is the same for the simulator (sim_value.h),
// or null.
const Variation* FindBySimTitle(const std::vector<Variation>& variations, const std::string& title);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_VARIATIONS_H
