// A value as the simulator takes it, where fltsim matches a title or builds
// a folder name from it.
//
// The profile rules keep everything after the "=" in the value, but
// repaint authors and hand-edited files write 'title="Skylark Blue" ; by
// J.' and 'texture = Blue ; the folder': the simulator drops the comment
// and the quotes, and so must every comparison and folder name fltsim makes.
// The stored line keeps its bytes; only the reading changes.
#ifndef FLTSIM_CLI_SIM_VALUE_H
#define FLTSIM_CLI_SIM_VALUE_H

#include <string>
#include <string_view>

namespace fltsim::cli {

// The value without a trailing "; comment" (it starts after the closing
// quote of a quoted value, else at the first semicolon) and one pair of
// quotes, trimmed.
std::string SimValue(std::string_view value);

// Whether two titles name one variation for the simulator.
bool SameSimTitle(std::string_view a, std::string_view b);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_SIM_VALUE_H
