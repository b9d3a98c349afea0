// An independent, deliberately simple reading of a file's sections, so that
// export-level tests can check what changed without the library's own engine.
#ifndef FLTSIM_TESTS_SUPPORT_RAW_SECTIONS_H
#define FLTSIM_TESTS_SUPPORT_RAW_SECTIONS_H

#include <string>
#include <vector>

namespace fltsim::testing {

struct RawSection {
  std::string name;   // as written between the brackets, trimmed
  std::string text;   // the header line through the byte before the next header
  std::vector<std::string> lines;  // the body's lines without endings
};

// The sections in file order; text before the first header is left out.
std::vector<RawSection> SplitSections(const std::string& file);

// True for [fltsim.N] in any letter case, N in decimal without leading zeros.
bool IsVariationSectionName(const std::string& name);

// The value of `key` in a section's lines (first match, ASCII case ignored,
// trimmed, one pair of quotes removed); empty when missing.
std::string ValueOf(const RawSection& section, const std::string& key);

// The titles of the file's variation sections in file order, one per
// section, duplicates included: a lost duplicate section must show.
std::vector<std::string> TitlesIn(const std::string& path);

// The bytes before the first variation section: what an edit of the
// variations must keep.
std::string TextBeforeVariations(const std::string& bytes);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_RAW_SECTIONS_H
