// The rollback journal's format, which both platforms share, and the
// judgement of whether a file is still as an interrupted save left it.
#include <gtest/gtest.h>

#include <string>

#include "platform/journal_format.h"

namespace fltsim::platform {
namespace {

// Takes the journal through a round trip: a record is turned into bytes with JournalHeader, and
// those bytes, whole or damaged, go back through InspectJournal. JudgeRollback then weighs a
// record against what the file holds now, and the end of the file covers the naming of side files.
// The tests work on strings in memory and share the constants below: one small file before and
// after a save that makes it longer, from 21 bytes to 32.
const std::string kOld = "[fltsim.0]\r\ntitle=A\r\n";
const std::string kNew = "[fltsim.0]\r\ntitle=Alpha\r\nsim=S\r\n";
const std::string kPath = "/home/pilot/aircraft.cfg";
// Built from the three strings above, which must stay ahead of it: globals in one source file are
// initialised from top to bottom.
const JournalRecord kRecord{{0xfd01, 0x1234abcd}, kPath, kOld, kNew};

// A finished journal is the header, then the old bytes, then the new ones, with nothing between or
// after them. The path is already part of the header.
std::string Complete(const JournalRecord& record) {
  return JournalHeader(record) + std::string(record.old_bytes) + std::string(record.new_bytes);
}

TEST(JournalFormatTest, TellsCompleteIncompleteAndForeignJournalsApart) {
  const std::string header = JournalHeader(kRecord);
  const std::string complete = Complete(kRecord);
  std::string flipped = complete;
  // The 't' of "fltsim" becomes 'T'. All lengths still fit, so only the checksum can give the
  // change away.
  flipped[header.size() + 3] ^= 0x20;  // a byte of the old contents
  std::string other_path = complete;
  other_path[header.size() - 1] ^= 1;  // the path's last letter
  struct Case {
    const char* name;
    std::string bytes;
    JournalState state;
  };
  // Bytes that could be the start of a journal in this format count as incomplete, even none at
  // all. Foreign is kept for bytes that open differently, and another format number is enough for
  // that.
  const Case cases[] = {
      {"complete", complete, JournalState::kComplete},
      {"complete, nothing old or new", Complete({{1, 2}, "", "", ""}), JournalState::kComplete},
      {"empty", "", JournalState::kIncomplete},
      {"magic cut short", header.substr(0, 7), JournalState::kIncomplete},
      {"numbers cut short", header.substr(0, header.find('\n') - 3), JournalState::kIncomplete},
      {"cut short in the path", complete.substr(0, header.find('\n') + 5), JournalState::kIncomplete},
      {"new bytes cut short", complete.substr(0, complete.size() - 1), JournalState::kIncomplete},
      {"a byte too many", complete + "x", JournalState::kIncomplete},
      {"checksum does not match", flipped, JournalState::kIncomplete},
      {"another path than the checksum's", other_path, JournalState::kIncomplete},
      {"a field missing", "fltsim rollback journal 2 1 2 0 0 cbf29ce484222325\n",
       JournalState::kIncomplete},
      {"a field too many", "fltsim rollback journal 2 1 2 0 0 0 cbf29ce484222325 9\n",
       JournalState::kIncomplete},
      {"a length that is not a number", "fltsim rollback journal 2 1 2 0 x 0 cbf29ce484222325\n",
       JournalState::kIncomplete},
      {"a length past the end", "fltsim rollback journal 2 1 2 0 99999999999 0 0\n",
       JournalState::kIncomplete},
      {"the format before this one", "fltsim rollback journal 1 0 cbf29ce484222325\n",
       JournalState::kForeign},
      {"someone else's file", "notes\r\n", JournalState::kForeign},
  };
  for (const Case& c : cases) EXPECT_EQ(InspectJournal(c.bytes).state, c.state) << c.name;

  JournalContents contents = InspectJournal(complete);
  ASSERT_EQ(contents.state, JournalState::kComplete);
  EXPECT_EQ(contents.record.file, kRecord.file);
  EXPECT_EQ(contents.record.path, kPath);
  EXPECT_EQ(contents.record.old_bytes, kOld);
  EXPECT_EQ(contents.record.new_bytes, kNew);
}

// A save that was cut short leaves a mix of old and new bytes, or the zeros
// of the space it reserved; a file that anyone else wrote since is none of
// these and keeps what it holds.
TEST(JournalFormatTest, RollsBackOnlyWhatTheInterruptedSaveCanHaveLeft) {
  // The 21 old bytes and 11 zeros, which fill the file up to its new length of 32.
  std::string reserved = kOld + std::string(kNew.size() - kOld.size(), '\0');
  std::string half = kNew.substr(0, 14) + reserved.substr(14);
  std::string appended = kOld + "[fltsim.1]\r\n";
  std::string edited = kOld;
  // Byte 13 is 'i' in both the old and the new contents, so a 'B' there can come from neither.
  edited[13] = 'B';
  struct Case {
    const char* name;
    std::string current;
    Rollback expected;
  };
  const Case cases[] = {
      {"still the old bytes", kOld, Rollback::kNothingToDo},
      {"space reserved, nothing written", reserved, Rollback::kWriteOldBytes},
      {"written half-way", half, Rollback::kWriteOldBytes},
      {"written whole, the journal not yet removed", kNew, Rollback::kWriteOldBytes},
      {"edited by hand since", edited, Rollback::kChangedSince},
      {"appended to since", kNew + "x", Rollback::kChangedSince},
      {"longer than either", appended + appended, Rollback::kChangedSince},
      {"emptied since", "", Rollback::kChangedSince},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeRollback(kRecord, c.current), c.expected) << c.name;

  // A save that made the file shorter: any length between the two.
  const JournalRecord shrink{{1, 2}, kPath, kNew, kOld};
  EXPECT_EQ(JudgeRollback(shrink, kOld), Rollback::kWriteOldBytes);
  // 24 bytes: the new 21, then bytes 21 to 23 of the old contents still in their places.
  EXPECT_EQ(JudgeRollback(shrink, kOld + kNew.substr(kOld.size(), 3)), Rollback::kWriteOldBytes);
  // 20 bytes is less than both the old length of 32 and the new one of 21.
  EXPECT_EQ(JudgeRollback(shrink, kOld.substr(0, kOld.size() - 1)), Rollback::kChangedSince);
}

TEST(JournalFormatTest, SideFileNamesFitTheLimitAndStayApart) {
  EXPECT_EQ(SideFileName("aircraft.cfg", kTemporarySuffix, 255), ".aircraft.cfg.fltsim-tmp");
  const std::string a(300, 'a');
  // The names differ only in their last byte, which is lost when 300 bytes are cut to fit 255. The
  // side names must differ all the same, so the shortened form has to depend on the whole name.
  std::string b = a;
  b.back() = 'b';
  std::string long_a = SideFileName(a, kTemporarySuffix, 255);
  EXPECT_EQ(long_a.size(), 255u);
  EXPECT_TRUE(long_a.starts_with(".aaa"));
  EXPECT_TRUE(long_a.ends_with(kTemporarySuffix));
  EXPECT_NE(long_a, SideFileName(b, kTemporarySuffix, 255)) << "two long names, one side file";
  // The full side name takes 24 bytes. A limit too small for a usable name gives an empty string,
  // not a cut one.
  EXPECT_EQ(SideFileName("aircraft.cfg", kTemporarySuffix, 10), "") << "no room at all";
}

}  // namespace
}  // namespace fltsim::platform
