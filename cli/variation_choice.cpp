/*
 * Picks one variation out of a list, by section or by title, and words the message when none or
 * several fit. ChoiceFrom and FileAndVariationFrom turn the command line into a VariationChoice;
 * both ChooseVariation overloads hand it to the one template Choose, which reaches either
 * variation type through TitleOf and SectionOf. The pointer given back points into the caller's
 * vector, so that vector must outlive it unchanged.
 */
#include "variation_choice.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core_api/reading_rules.h"
#include "core_api/variations.h"
#include "json_writer.h"
#include "quoted_text.h"
#include "sim_value.h"
#include "utf8_text.h"

namespace fltsim::cli {
namespace {

// Choosing works alike on both forms of a variation: what it looks at.
std::string_view TitleOf(const Variation& variation) { return variation.entry.title; }
std::string_view TitleOf(const core_api::FileVariation& variation) {
  return variation.entry.title();
}
std::string SectionOf(const Variation& variation) { return variation.section; }
std::string SectionOf(const core_api::FileVariation& variation) {
  return VariationSectionName(variation.number);
}

// Letters folded, so that the nearest titles are found whatever the case.
std::string Folded(const std::string& text) { return ini::FoldName(text); }

// The edit distance between two texts (insert, delete, replace one byte).
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Only one row of the table is kept, so diagonal saves the previous row's value at j - 1
    // before it is overwritten. For "ab" against "b" the row goes 0 1, then 1 1, then 2 1: the
    // distance is 1.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

template <typename V>
std::string NearestTitles(const std::vector<V>& variations, const std::string& title) {
  constexpr size_t kShown = 3;
  std::string wanted = Folded(LenientTitle(title));
  std::vector<std::pair<size_t, std::string>> ranked;
  std::set<std::string> seen;
  for (const V& variation : variations) {
    std::string candidate(TitleOf(variation));
    // A title repeated in several sections would otherwise take up more than one of the few places
    // shown.
    if (!seen.insert(candidate).second) continue;
    ranked.emplace_back(Distance(wanted, Folded(LenientTitle(candidate))), candidate);
  }
  // Pairs sort by distance, then by title, so equally near titles come in byte order whatever
  // their sections.
  std::sort(ranked.begin(), ranked.end());
  std::string out;
  for (size_t i = 0; i < ranked.size() && i < kShown; ++i) {
    out += (i == 0 ? "" : ", ") + QuotedText(ranked[i].second);
  }
  return out;
}

// The variations for which `same(file's title)` holds, each title once.
template <typename V, typename Same>
std::vector<const V*> Matching(const std::vector<V>& variations, Same same) {
  std::vector<const V*> found;
  std::set<std::string_view> titles;
  for (const V& variation : variations) {
    std::string_view title = TitleOf(variation);
    // Repeats are told apart by exact bytes, so two titles that differ only in their quotes both
    // stay and can make a lenient match ambiguous.
    if (same(title) && titles.insert(title).second) found.push_back(&variation);
  }
  return found;
}

template <typename V>
Status ChooseBySection(const std::vector<V>& variations, std::string section, const V** chosen) {
  // The size check keeps a lone "[" or an empty text from reaching size() - 2, which would wrap
  // around. "[fltsim.3]" becomes "fltsim.3".
  if (section.size() >= 2 && section.front() == '[' && section.back() == ']') {
    section = section.substr(1, section.size() - 2);
  }
  for (const V& variation : variations) {
    if (ini::NamesEqual(SectionOf(variation), section)) {
      *chosen = &variation;
      return Status::Ok();
    }
  }
  return Status::NotFound("no variation in a section [" + section + "]");
}

template <typename V>
Status Choose(const std::vector<V>& variations, const VariationChoice& choice, const V** chosen) {
  *chosen = nullptr;
  if (choice.section) return ChooseBySection(variations, *choice.section, chosen);
  // Without a section the title must be set, as it is read unchecked here; ChoiceFrom sets one of
  // the two or throws.
  const std::string& wanted = *choice.title;
  // Variations come in section order, so of two sections with one title the
  // lower-numbered one, which the library reads, is found first.
  std::vector<const V*> found = Matching(variations, [&](std::string_view title) {
    // Two different titles can both pass, one by its bytes and one by its JSON form; that is
    // reported as several matches, with no lenient search.
    return title == wanted || AsJsonReadsBack(title) == wanted;
  });
  if (found.empty()) {
    std::string lenient = LenientTitle(wanted);
    found = Matching(variations, [&](std::string_view title) {
      std::string whole(title);
      return LenientTitle(whole) == lenient || LenientTitle(AsJsonReadsBack(whole)) == lenient;
    });
  }
  // One title in several sections still counts as one match, since Matching kept only its first
  // section.
  if (found.size() == 1) {
    *chosen = found.front();
    return Status::Ok();
  }
  if (found.empty()) {
    std::string message = "no variation titled " + QuotedText(wanted);
    if (!variations.empty()) message += "; nearest: " + NearestTitles(variations, wanted);
    return Status::NotFound(message);
  }
  std::string sections;
  for (const V* variation : found) {
    // Builds a list such as "[fltsim.0], [fltsim.2]".
    sections += (sections.empty() ? "[" : ", [") + SectionOf(*variation) + "]";
  }
  return Status::Invalid("the title " + QuotedText(wanted) + " matches several variations (" +
                         sections + "): give the exact title or --section");
}

}  // namespace

const OptionSpec kSectionOption{"section", true};

std::string LenientTitle(const std::string& title) { return SimValue(title); }

VariationChoice ChoiceFrom(const Arguments& arguments, std::vector<std::string>* rest) {
  VariationChoice choice;
  if (std::optional<std::string> section = arguments.value(kSectionOption.name)) {
    // *rest is left as it is, so a title given along with --section remains in it, and
    // FileAndVariationFrom then refuses the command.
    choice.section = *section;
    return choice;
  }
  if (rest->empty()) throw UsageError("expects a variation: its TITLE, or --section fltsim.N");
  choice.title = rest->front();
  rest->erase(rest->begin());
  return choice;
}

FileVariationArguments FileAndVariationFrom(const Arguments& arguments) {
  std::vector<std::string> rest = arguments.positional();
  if (rest.empty()) throw UsageError("expects FILE VARIATION");
  FileVariationArguments taken;
  taken.path = rest.front();
  // FILE has to go before ChoiceFrom runs, which takes the front value as the title.
  rest.erase(rest.begin());
  taken.choice = ChoiceFrom(arguments, &rest);
  if (!rest.empty()) throw UsageError("expects FILE VARIATION");
  return taken;
}

Status ChooseVariation(const std::vector<Variation>& variations, const VariationChoice& choice,
                       const Variation** chosen) {
  return Choose(variations, choice, chosen);
}

Status ChooseVariation(const std::vector<core_api::FileVariation>& variations,
                       const VariationChoice& choice, const core_api::FileVariation** chosen) {
  return Choose(variations, choice, chosen);
}

}  // namespace fltsim::cli
