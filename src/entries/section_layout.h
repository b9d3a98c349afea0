// The text layout of a written variation section, and the default marker.
#ifndef FLTSIM_ENTRIES_SECTION_LAYOUT_H
#define FLTSIM_ENTRIES_SECTION_LAYOUT_H

#include <string>
#include <string_view>
#include <vector>

#include "entries/cached_entry.h"
#include "fltsim.h"

namespace fltsim {

inline constexpr std::string_view kAddedVariablesBegin = "// Korven Added Variables";
inline constexpr std::string_view kAddedVariablesEnd = "// END Korven Added Variables";
inline constexpr std::string_view kDefaultVariationMarker = "KORVEN";

// The 26 lines of one variation, separated by CR LF, with none after the
// last: the 24 "key=value" lines in record order, values exactly as stored,
// with the two comment lines before engine_variant and after version.
std::string BuildFltSimSectionText(const FltSimEntry& entry);

// The same text followed by `other_lines`, each on its own line.
std::string BuildFltSimSectionText(const FltSimEntry& entry,
                                   const std::vector<std::string>& other_lines);

// The text of a cached entry appended to *text in one pass over its packed
// items, without unpacking it first: what a rewrite writes for every
// variation. *ui_variation is set to the entry's ui_variation value (a view
// of the entry), which decides the section's number.
void AppendFltSimSectionText(const CachedEntry& entry, std::string* text,
                             std::string_view* ui_variation);

// True when ui_variation, with ASCII a-z upper-cased, is exactly the marker.
bool IsDefaultVariation(const FltSimEntry& entry);
bool IsDefaultVariationValue(std::string_view ui_variation);

// True for either comment line of the layout (blanks around it ignored).
bool IsLayoutCommentLine(std::string_view line);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_SECTION_LAYOUT_H
