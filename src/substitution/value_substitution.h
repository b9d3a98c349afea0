// Replacing text inside the value of a key, in one section or in a numbered
// family of sections (prefix.0, prefix.1, ...), on the file directly: the
// entry cache is neither read nor changed.
#ifndef FLTSIM_SUBSTITUTION_VALUE_SUBSTITUTION_H
#define FLTSIM_SUBSTITUTION_VALUE_SUBSTITUTION_H

#include <string>
#include <string_view>

#include "base/status.h"
#include "profile/profile.h"

namespace fltsim {

// Replaces every occurrence of `find` inside section/key, left to right and
// without overlap (inserted text is never searched again; an empty `find`
// changes nothing), and writes the value back; NoSuchEntry, writing
// nothing, when the key is missing or its value empty. A replacement holding
// a line break is refused (Invalid) before the file is opened. The edit
// forms are steps inside a caller's edit, which commits.
Status ReplaceIniItem(const char* path, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement);
Status ReplaceIniItem(profile::Edit& edit, std::string_view section, std::string_view key,
                      std::string_view find, std::string_view replacement);

// ReplaceIniItem on every section of the family from number 0 up to the
// first one that is missing or empty; one without the key is skipped.
Status ReplaceIniItemInAllSections(const char* path, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement);
Status ReplaceIniItemInAllSections(profile::Edit& edit, const char* prefix, std::string_view key,
                                   std::string_view find, std::string_view replacement);

}  // namespace fltsim

#endif  // FLTSIM_SUBSTITUTION_VALUE_SUBSTITUTION_H
