// Choosing the variation a command works on: by its title, or by its
// section with --section fltsim.N.
//
// A title matches exactly, or as `list --json` printed it (so a Latin-1
// title copied from JSON output matches the file's bytes). Failing that, it
// matches leniently: with a trailing "; comment" and one pair of quotes
// removed from both sides, since readmes and hand-edited files write titles
// such as '"Open Skyway 146" ; Variation name'. When nothing matches, the
// message names the nearest titles.
#ifndef FLTSIM_CLI_VARIATION_CHOICE_H
#define FLTSIM_CLI_VARIATION_CHOICE_H

#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "core_api/basics.h"
#include "variations.h"

namespace fltsim::cli {

extern const OptionSpec kSectionOption;

struct VariationChoice {
  std::optional<std::string> title;
  std::optional<std::string> section;  // "fltsim.N", brackets allowed
};

// The choice from the command line: --section when given, else the
// positional value after FILE, which is then removed from *rest (the
// positional values after FILE). Throws UsageError when neither is there.
VariationChoice ChoiceFrom(const Arguments& arguments, std::vector<std::string>* rest);

// FILE and its variation, for a command that takes nothing else: the first
// positional value and ChoiceFrom of the rest. Throws UsageError ("expects
// FILE VARIATION") when FILE is missing or more values follow.
struct FileVariationArguments {
  std::string path;
  VariationChoice choice;
};
FileVariationArguments FileAndVariationFrom(const Arguments& arguments);

// The variation chosen, or NotFound / Invalid (a lenient title that several
// variations match) with a message for the user. The same from the
// variations as the core reads them, for a command that needs no more.
Status ChooseVariation(const std::vector<Variation>& variations, const VariationChoice& choice,
                       const Variation** chosen);
Status ChooseVariation(const std::vector<core_api::FileVariation>& variations,
                       const VariationChoice& choice, const core_api::FileVariation** chosen);

// The title without a trailing "; comment" and one pair of quotes, trimmed.
std::string LenientTitle(const std::string& title);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_VARIATION_CHOICE_H
