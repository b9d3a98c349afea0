// The rollback journal's format and the side files' names, which both
// platforms share: one parser for the journal beside a file and for the
// per-user one that must say whose it is.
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
      EXPECT_FALSE(contents.has_owner) << c.name;
    }
  }
}

// A journal that names its owner (the per-user one on POSIX): the owner
// comes back whole, and a journal cut short in the path or with a mangled
// owner is one whose writing was cut short.
TEST(JournalFormatTest, CarriesItsOwnerAndChecksTheOwnersPath) {
  const std::string old_bytes = "[fltsim.0]\ntitle=A\n";
  const std::string path = "/home/pilot/aircraft.cfg";
  const JournalOwner owner{0xfd01, 0x1234abcd, path};
  const std::string header = JournalHeader(old_bytes, &owner);
  const std::string complete = header + old_bytes;
  JournalContents contents = InspectJournal(complete);
  ASSERT_EQ(contents.state, JournalState::kComplete);
  ASSERT_TRUE(contents.has_owner);
  EXPECT_EQ(contents.owner.device, owner.device);
  EXPECT_EQ(contents.owner.inode, owner.inode);
  EXPECT_EQ(contents.owner.path, path);
  EXPECT_EQ(contents.old_bytes, old_bytes);

  std::string other_path = complete;
  other_path[header.size() - 1] ^= 1;  // the path's last letter
  const size_t line_end = header.find('\n');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case incomplete[] = {
      {"cut short in the path", complete.substr(0, line_end + 5)},
      {"another path than the checksum's", other_path},
      {"an owner without its path length",
       "fltsim rollback journal 1 0 cbf29ce484222325 1 2\n"},
      {"an owner that is not a number", "fltsim rollback journal 1 0 cbf29ce484222325 x 2 0\n"},
      {"a field too many", "fltsim rollback journal 1 0 cbf29ce484222325 1 2 0 9\n"},
  };
  for (const Case& c : incomplete) {
    EXPECT_EQ(InspectJournal(c.bytes).state, JournalState::kIncomplete) << c.name;
  }
  // Without the owner's fields, the same numbers make a plain journal.
  EXPECT_EQ(InspectJournal("fltsim rollback journal 1 0 cbf29ce484222325\n").state,
            JournalState::kComplete);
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
