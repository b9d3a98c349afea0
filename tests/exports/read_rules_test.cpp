// The table of reading rules (support/read_rules_cases.h) through the
// exports: one value read alone, and the whole file loaded. Under Wine the
// win32 build answers through the platform's profile functions and the
// builtin build through the engine, so a row that fails in one build only is
// a place where the two read a file differently.
#include <gtest/gtest.h>

#include <string>

#include "support/fltsim_library.h"
#include "support/read_rules_cases.h"

namespace fltsim::testing {
namespace {

const std::string& Field(const FltSimEntry& entry, const std::string& key) {
  return key == "title" ? entry.title : entry.texture;
}

class ReadRulesTest : public ExportTest {};

TEST_F(ReadRulesTest, EveryRowReadsAsThePlatformReadsIt) {
  const std::string path = dir.File("aircraft.cfg");
  const std::string saved = dir.File("saved.cfg");
  for (const ReadRuleCase& c : ReadRuleCases()) {
    SCOPED_TRACE(c.rule);
    WriteBytes(path, c.file);
    // An empty value and a missing key both read as the field's default,
    // which is empty for both fields of the table.
    FltSimEntry entry{};
    ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), c.section, &entry), 1);
    EXPECT_EQ(Field(entry, c.key), c.value.value_or(""));

    // Loading reads each section in one pass of its own; the variation it
    // caches, written out again, holds what the single read found. (Written
    // out, a value ending in a blank would read back trimmed.)
    ReloadLibrary();
    EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), c.variations);
    const std::string expected = c.value.value_or("");
    if (c.variations != 1 || (!expected.empty() && expected.back() == ' ')) continue;
    WriteBytes(saved, "");
    ASSERT_EQ(lib->SaveAllFltSimEntries(saved.c_str()), 1);
    FltSimEntry loaded{};
    ASSERT_EQ(lib->LoadFltSimEntry(saved.c_str(), "fltsim.0", &loaded), 1);
    EXPECT_EQ(Field(loaded, c.key), expected);
    ReloadLibrary();
  }
}

}  // namespace
}  // namespace fltsim::testing
