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

// The text of a cached entry: its record's layout, then its other lines.
std::string BuildFltSimSectionText(const CachedEntry& entry);

// The same text appended to *text, from an entry unpacked by
// CachedEntry::values(others): a rewrite builds every section in one buffer.
void AppendFltSimSectionText(const CachedEntry::Values& values,
                             const CachedEntry::OtherLines& others, std::string* text);

// True when ui_variation, with ASCII a-z upper-cased, is exactly the marker.
bool IsDefaultVariation(const FltSimEntry& entry);
bool IsDefaultVariation(const CachedEntry& entry);
bool IsDefaultVariation(const CachedEntry::Values& values);

// True for either comment line of the layout (blanks around it ignored).
bool IsLayoutCommentLine(std::string_view line);

}  // namespace fltsim

#endif  // FLTSIM_ENTRIES_SECTION_LAYOUT_H
