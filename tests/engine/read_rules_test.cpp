// The engine against the table of reading rules that the export test also
// runs under Wine through the platform's own profile functions.
#include <gtest/gtest.h>

#include "ini/document.h"
#include "support/read_rules_cases.h"

namespace fltsim::ini {
namespace {

TEST(ReadRulesTest, TheEngineReadsEveryRowAsThePlatformDoes) {
  for (const testing::ReadRuleCase& c : testing::ReadRuleCases()) {
    Document doc = Document::Parse(c.file);
    EXPECT_EQ(doc.GetValue(c.section, c.key), c.value) << c.rule;
  }
}

}  // namespace
}  // namespace fltsim::ini
