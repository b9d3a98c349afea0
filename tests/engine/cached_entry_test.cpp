// A cached entry gives back exactly what was packed into it, whatever bytes
// the values hold and however long they are, and its section text is the
// layout of its record and other lines.
#include "entries/cached_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/entry_fields.h"
#include "entries/section_layout.h"

namespace fltsim {
namespace {

FltSimEntry EntryWithEveryField(const std::string& stem) {
  FltSimEntry entry;
  size_t n = 0;
  for (const EntryField& field : kEntryFields) entry.*field.member = stem + std::to_string(n++);
  return entry;
}

void ExpectSameRecord(const FltSimEntry& actual, const FltSimEntry& expected) {
  for (const EntryField& field : kEntryFields) {
    EXPECT_EQ(actual.*field.member, expected.*field.member) << field.key;
  }
}

const std::string kStems[] = {
    "",                           // empty values are items too
    "plain",
    std::string("nul\0inside", 10),
    "line\nbreak\r\ninside",      // never stored by the library, still kept whole
    std::string(127, 'a'),        // lengths around the one-byte limit
    std::string(128, 'b'),
    std::string(70000, 'c'),      // a three-byte length
};

TEST(CachedEntryTest, GivesBackEveryValueAndLine) {
  for (const std::string& stem : kStems) {
    FltSimEntry record = EntryWithEveryField(stem);
    CachedEntry cached(record);
    cached.add_other_line(stem + "other");
    cached.add_other_line("");
    ExpectSameRecord(cached.entry(), record);
    EXPECT_EQ(cached.title(), record.title);
    EXPECT_EQ(cached.other_lines(),
              (std::vector<std::string_view>{stem + "other", ""}));
  }
}

TEST(CachedEntryTest, NewValuesKeepTheOtherLines) {
  CachedEntry cached(EntryWithEveryField("old"));
  cached.add_other_line("visual_damage=1");
  FltSimEntry replacement = EntryWithEveryField(std::string(300, 'n'));
  cached.set_entry(replacement);
  ExpectSameRecord(cached.entry(), replacement);
  EXPECT_EQ(cached.other_lines(), (std::vector<std::string_view>{"visual_damage=1"}));
}

TEST(CachedEntryTest, SectionTextIsTheLayoutOfItsRecordAndOtherLines) {
  // The text is built from the packed items in one pass, into room reserved
  // from the packed size: every length of value and line must fit.
  for (const std::string& stem : kStems) {
    FltSimEntry record = EntryWithEveryField(stem);
    CachedEntry cached(record);
    std::vector<std::string> others = {stem + "other", "", "x"};
    for (const std::string& line : others) cached.add_other_line(line);
    std::string text = "kept";
    std::string_view ui_variation;
    AppendFltSimSectionText(cached, &text, &ui_variation);
    EXPECT_EQ(text, "kept" + BuildFltSimSectionText(record, others));
    EXPECT_EQ(ui_variation, record.ui_variation);
  }
  std::string empty_text;
  std::string_view ui_variation;
  AppendFltSimSectionText(CachedEntry(), &empty_text, &ui_variation);
  EXPECT_EQ(empty_text, BuildFltSimSectionText(FltSimEntry{}));
}

}  // namespace
}  // namespace fltsim
