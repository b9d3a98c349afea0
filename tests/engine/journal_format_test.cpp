// The rollback journal's format and the side files' names, which both
// platforms share.
#include <gtest/gtest.h>

#include <string>

#include "platform/journal_format.h"

namespace fltsim::platform {
namespace {

TEST(JournalFormatTest, TellsCompleteIncompleteAndForeignJournalsApart) {
  const std::string old_bytes = "[fltsim.0]\r\ntitle=A\r\n";
  const std::string header = JournalHeader(old_bytes);
  const std::string complete = header + old_bytes;
  std::string flipped = complete;
  flipped[header.size()] ^= 0x20;
  struct Case {
    const char* name;
    std::string bytes;
    JournalState state;
  };
  const Case cases[] = {
      {"complete", complete, JournalState::kComplete},
      {"complete, no old bytes", JournalHeader(""), JournalState::kComplete},
      {"empty", "", JournalState::kIncomplete},
      {"magic cut short", header.substr(0, 7), JournalState::kIncomplete},
      {"numbers cut short", header.substr(0, header.size() - 3), JournalState::kIncomplete},
      {"old bytes cut short", complete.substr(0, complete.size() - 1), JournalState::kIncomplete},
      {"a byte too many", complete + "x", JournalState::kIncomplete},
      {"checksum does not match", flipped, JournalState::kIncomplete},
      {"length not a number", "fltsim rollback journal 1 x 0\n", JournalState::kIncomplete},
      {"someone else's file", "notes\r\n", JournalState::kForeign},
      {"a different first letter", "Fltsim rollback journal 1 ", JournalState::kForeign},
  };
  for (const Case& c : cases) {
    JournalContents contents = InspectJournal(c.bytes);
    EXPECT_EQ(contents.state, c.state) << c.name;
    if (c.state == JournalState::kComplete) {
      EXPECT_EQ(contents.old_bytes, c.bytes.substr(c.bytes.find('\n') + 1)) << c.name;
    }
  }
}

TEST(JournalFormatTest, SideFileNamesFitTheLimitAndStayApart) {
  EXPECT_EQ(SideFileName("aircraft.cfg", kJournalSuffix, 255), ".aircraft.cfg.fltsim-journal");
  const std::string a(300, 'a');
  std::string b = a;
  b.back() = 'b';
  std::string long_a = SideFileName(a, kTemporarySuffix, 255);
  EXPECT_EQ(long_a.size(), 255u);
  EXPECT_TRUE(long_a.starts_with(".aaa"));
  EXPECT_TRUE(long_a.ends_with(kTemporarySuffix));
  EXPECT_NE(long_a, SideFileName(b, kTemporarySuffix, 255)) << "two long names, one side file";
  EXPECT_EQ(SideFileName("aircraft.cfg", kJournalSuffix, 10), "") << "no room at all";
}

}  // namespace
}  // namespace fltsim::platform
