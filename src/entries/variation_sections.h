// Finding the variation sections, [fltsim.N], of a file.
#ifndef FLTSIM_ENTRIES_VARIATION_SECTIONS_H
#define FLTSIM_ENTRIES_VARIATION_SECTIONS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"

namespace fltsim {

// N when `name` is "fltsim.N" (ASCII case ignored) with N written as "%d"
// writes a non-negative int: decimal digits, no sign, no leading zero.
std::optional<int> ParseVariationNumber(std::string_view name);

// The numbers of the file's variation sections, increasing, each once; any
// number of them, not only 0 to 99. *repeated, when given, tells whether a
// number had more than one section (names equal but for ASCII case count as
// one name).
std::vector<int> ListVariationNumbers(const profile::Edit& edit, bool* repeated = nullptr);

// "fltsim.N".
std::string VariationSectionName(int number);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_VARIATION_SECTIONS_H
