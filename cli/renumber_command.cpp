// renumber: the variation sections numbered from fltsim.0 without a gap.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "change_report.h"
#include "commands.h"
#include "core_api/file_edit.h"
#include "exit_codes.h"
#include "file_change.h"
#include "misnamed_sections.h"
#include "quoted_text.h"
#include "variation_choice.h"
#include "variations.h"

namespace fltsim::cli {
namespace {

// Adopts misnamed variation sections and numbers them all afresh in a single edit. RunRenumber
// turns the options into an optional choice for number 0 and gives RunChange a callback whose
// order matters: adopt, read, resolve the choice to a title, renumber, commit, then read again for
// the report. A step that fails before the commit returns its status, and the commit is not
// reached.
const char kRenumberHelp[] =
    "usage: fltsim renumber FILE [--default VARIATION | --default-section fltsim.N] ...\n"
    "\n"
    "Rewrites the variation sections of FILE numbered from fltsim.0 without a gap, the\n"
    "others in title order, as every add and delete does; it mends a numbering gap\n"
    "(which the simulator stops at). fltsim.0 is the variation chosen with --default\n"
    "(its title, matched as other commands match it) or --default-section; without\n"
    "them, the one marked default, else the present fltsim.0. ui_variation is not\n"
    "changed. A section holding a title under a name the simulator cannot read as a\n"
    "variation ([fltsim.x], [FLTSIM.?], [fltsim.01]: a block pasted from a readme) is\n"
    "adopted: numbered with the rest, its lines kept.\n"
    "\n";

}  // namespace

int RunRenumber(const Words& words) {
  Arguments arguments = Arguments::Parse(
      words, WithChangeOptions({{"default", true}, {"default-section", true}}));
  if (arguments.help()) {
    std::string help = std::string(kRenumberHelp) + kChangeOptionsHelp;
    std::fwrite(help.data(), 1, help.size(), stdout);
    return kExitOk;
  }
  const std::string& path = arguments.Positional({"FILE"})[0];
  // Stays empty when neither option is given; RenumberVariations then gets no title and picks the
  // first variation itself.
  std::optional<VariationChoice> zero;
  if (std::optional<std::string> title = arguments.value("default")) zero = {title, std::nullopt};
  if (std::optional<std::string> section = arguments.value("default-section")) {
    // At this point only --default can have set `zero`, so a value here means both options were
    // given.
    if (zero) throw UsageError("give --default or --default-section, not both");
    zero = VariationChoice{std::nullopt, section};
  }
  ChangeReport report;
  return RunChange(path, ChangeOptions::From(arguments), [&](profile::Edit& edit) {
    std::vector<AdoptedSection> adopted;
    // Adoption comes before the read, so that the list and the choice are taken from the edit with
    // the adopted sections in it.
    if (Status adopting = AdoptMisnamedSections(edit, &adopted); !adopting.ok()) return adopting;
    std::vector<Variation> variations;
    if (Status read = ReadVariations(edit, &variations); !read.ok()) return read;
    std::optional<std::string> zero_title;
    if (zero) {
      const Variation* chosen = nullptr;
      if (Status found = ChooseVariation(variations, *zero, &chosen); !found.ok()) return found;
      // Whichever way the variation was chosen, its title is passed on: RenumberVariations takes
      // no section, and section numbers are what it changes.
      zero_title = chosen->entry.title;
    }
    if (Status renumbered = core_api::RenumberVariations(edit, zero_title); !renumbered.ok()) {
      return renumbered;
    }
    if (Status committed = edit.Commit(); !committed.ok()) return committed;
    // `variations` still holds the sections from before the renumbering, so the report needs a
    // fresh read.
    std::vector<Variation> after;
    if (Status read = ReadVariations(edit, &after); !read.ok()) return read;
    std::string first = after.empty() ? "" : after.front().entry.title;
    report.line = "renumbered " + Counted(after.size(), "variation", "variations") +
                  " from [fltsim.0]" + (after.empty() ? "" : " (" + QuotedText(first) + ")");
    for (const AdoptedSection& section : adopted) {
      // The old name comes from the adoption and the new one from the fresh read, as in: adopted
      // [fltsim.x] "Blue" as [fltsim.2]. If the title is not found, the last part is left out.
      const Variation* now = FindByTitle(after, section.title);
      report.line += "; adopted [" + section.name + "] " + QuotedText(section.title) +
                     (now ? " as [" + now->section + "]" : "");
    }
    // Captures copies, because `report` outlives the callback and its locals. Without variations
    // the count is 0 and "default" is an empty string.
    report.members = [count = after.size(), first, adopted](JsonWriter& json) {
      json.Member("action", "renumbered");
      json.Key("variations");
      json.Integer(static_cast<long long>(count));
      json.Member("default", first);
      json.Key("adopted");
      json.BeginArray();
      for (const AdoptedSection& section : adopted) {
        json.BeginObject();
        json.Member("section", section.name);
        json.Member("title", section.title);
        json.EndObject();
      }
      json.EndArray();
    };
    return Status::Ok();
  }, &report);
}

}  // namespace fltsim::cli
