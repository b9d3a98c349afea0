// Fitting an imported block to the aircraft it joins.
//
// Repaint authors often leave out the names the simulator groups liveries
// by (ui_manufacturer, ui_type, ui_typerole): such a livery is listed apart
// from its aircraft. And a repaint made for another aircraft names a sim=
// that none of the file's variations uses: imported, it would load another
// aircraft's model, or none.
#ifndef FLTSIM_CLI_BLOCK_FIT_H
#define FLTSIM_CLI_BLOCK_FIT_H

#include <string>
#include <vector>

#include "core_api/basics.h"
#include "snippet_blocks.h"
#include "variations.h"

namespace fltsim::cli {

// Fills the block's empty ui_manufacturer, ui_type and ui_typerole from the
// file's [fltsim.0]; returns the keys it filled.
std::vector<std::string> FillNamesFromDefault(const std::vector<Variation>& variations,
                                              SnippetBlock* block);

// Refuses a block whose sim= names none of the sims the file's variations
// use (compared as the simulator reads them, ASCII case ignored), unless
// `force`. A block without a sim, or a file whose variations name none
// (the newer style), is not refused.
Status CheckSameAircraft(const std::vector<Variation>& variations, const SnippetBlock& block,
                         bool force);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_BLOCK_FIT_H
