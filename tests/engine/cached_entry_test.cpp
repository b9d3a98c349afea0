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
    for (size_t i = 0; i < kEntryFields.size(); ++i) {
      EXPECT_EQ(cached.value(i), record.*kEntryFields[i].member) << kEntryFields[i].key;
    }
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

// Items copied in blocks from the text they are views of (as loading does)
// come out exactly as items copied one by one: of every length around the
// block size, anywhere in the text, up to its very end.
TEST(CachedEntryTest, ItemsCopiedFromTheirSourceTextComeOutWhole) {
  std::string source;
  for (int i = 0; source.size() < 2000; ++i) source += static_cast<char>('a' + i % 26);
  for (size_t length : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    for (size_t end_gap : {0u, 1u, 15u, 16u, 17u, 500u}) {
      std::string_view text = source;
      CachedEntry::Values values{};
      std::vector<std::string_view> others;
      for (size_t i = 0; i < values.size(); ++i) {
        values[i] = text.substr(text.size() - end_gap - length - 37 * i, length);
      }
      others.push_back(text.substr(text.size() - end_gap - length, length));
      others.push_back("not in the source");
      CachedEntry from_source(values, others, text);
      CachedEntry exact(values, others);
      EXPECT_EQ(from_source.values(), exact.values()) << length << " " << end_gap;
      EXPECT_EQ(from_source.other_lines(), exact.other_lines()) << length << " " << end_gap;
      EXPECT_EQ(from_source.section_text(), exact.section_text()) << length << " " << end_gap;
    }
  }
}

// The layout, line by line: the 24 "key=value" lines in record order, a
// comment line before engine_variant and one after the last, then the other
// lines, with CR LF between lines.
std::string LaidOut(const FltSimEntry& record, const std::vector<std::string>& others = {}) {
  std::vector<std::string> lines;
  for (const EntryField& field : kEntryFields) {
    if (field.member == &FltSimEntry::engine_variant) lines.emplace_back(kAddedVariablesBegin);
    lines.push_back(std::string(field.key) + "=" + record.*field.member);
  }
  lines.emplace_back(kAddedVariablesEnd);
  lines.insert(lines.end(), others.begin(), others.end());
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

TEST(CachedEntryTest, SectionTextIsTheLayoutOfItsRecordAndOtherLines) {
  // The text is laid out once, into room sized from the lengths: every
  // length of value and line must fit, and changing the entry lays it out
  // again.
  for (const std::string& stem : kStems) {
    FltSimEntry record = EntryWithEveryField(stem);
    CachedEntry cached(record);
    std::vector<std::string> others = {stem + "other", "", "x"};
    for (const std::string& line : others) cached.add_other_line(line);
    EXPECT_EQ(cached.section_text(), LaidOut(record, others));
    FltSimEntry replacement = EntryWithEveryField("new" + stem);
    cached.set_entry(replacement);
    EXPECT_EQ(cached.section_text(), LaidOut(replacement, others));
  }
  EXPECT_EQ(CachedEntry().section_text(), LaidOut(FltSimEntry{}));
  EXPECT_EQ(CachedEntry().title(), "");
  EXPECT_TRUE(CachedEntry().other_lines().empty());
}

}  // namespace
}  // namespace fltsim
