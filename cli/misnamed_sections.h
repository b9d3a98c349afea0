// Sections that hold a variation the simulator cannot read because of their
// name: [fltsim.x], [fltsim.#], [FLTSIM.?], [fltsim.01], the headers repaint
// readmes tell users to paste and fill in. `renumber` adopts them.
#ifndef FLTSIM_CLI_MISNAMED_SECTIONS_H
#define FLTSIM_CLI_MISNAMED_SECTIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "core_api/file_edit.h"

namespace fltsim::cli {

// Whether `name` starts with "fltsim." (ASCII case ignored) but is not read
// as a variation section: what follows is not a plain decimal number.
bool IsMisnamedVariation(std::string_view name);

struct AdoptedSection {
  std::string name;  // as the file wrote it
  std::string title;
};

// Within the edit: each misnamed section with content and a title is
// removed and its lines added as a variation, numbered with the rest when
// the caller renumbers. Refuses, changing nothing the caller commits, a
// title that another variation (or another such section) has already for
// the simulator. One without a title is left as it is.
Status AdoptMisnamedSections(profile::Edit& edit, std::vector<AdoptedSection>* adopted);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_MISNAMED_SECTIONS_H
