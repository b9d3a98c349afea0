// The comment lines of a written variation section, and the default marker.
// CachedEntry::AppendSectionText lays a section out.
#ifndef FLTSIM_ENTRIES_SECTION_LAYOUT_H
#define FLTSIM_ENTRIES_SECTION_LAYOUT_H

#include <string_view>

#include "fltsim.h"

namespace fltsim {

inline constexpr std::string_view kAddedVariablesBegin = "// Korven Added Variables";
inline constexpr std::string_view kAddedVariablesEnd = "// END Korven Added Variables";
inline constexpr std::string_view kDefaultVariationMarker = "KORVEN";

// True when ui_variation, with ASCII a-z upper-cased, is exactly the marker.
bool IsDefaultVariation(const FltSimEntry& entry);
bool IsDefaultVariationValue(std::string_view ui_variation);

// True for either comment line of the layout (blanks around it ignored).
bool IsLayoutCommentLine(std::string_view line);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_SECTION_LAYOUT_H
