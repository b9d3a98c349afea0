// A cached entry gives back exactly what was packed into it, whatever bytes
// the values hold and however long they are, and its section text is the
// layout of its record and other lines.
#include "entries/cached_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entries/entry_fields.h"
#include "entries/entry_record.h"
#include "entries/section_layout.h"
#include "ini/document.h"
#include "support/temp_dir.h"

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

// The entry with `line` after its other lines.
CachedEntry WithOtherLine(const CachedEntry& entry, std::string_view line) {
  std::vector<std::string_view> lines = entry.other_lines();
  lines.push_back(line);
  return CachedEntry(entry.values(), lines);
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
    cached = WithOtherLine(cached, stem + "other");
    cached = WithOtherLine(cached, "");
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
  cached = WithOtherLine(cached, "visual_damage=1");
  FltSimEntry replacement = EntryWithEveryField(std::string(300, 'n'));
  cached.set_entry(replacement);
  ExpectSameRecord(cached.entry(), replacement);
  EXPECT_EQ(cached.other_lines(), (std::vector<std::string_view>{"visual_damage=1"}));
}

// The layout, line by line: the 24 "key=value" lines in record order, a
// comment line before engine_variant and one after the last, then the other
// lines, with `line_break` between lines.
std::string LaidOut(const FltSimEntry& record, const std::vector<std::string>& others = {},
                    std::string_view line_break = "\r\n") {
  std::vector<std::string> lines;
  for (const EntryField& field : kEntryFields) {
    if (field.member == &FltSimEntry::engine_variant) lines.emplace_back(kAddedVariablesBegin);
    lines.push_back(std::string(field.key) + "=" + record.*field.member);
  }
  lines.emplace_back(kAddedVariablesEnd);
  lines.insert(lines.end(), others.begin(), others.end());
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += line_break;
    text += lines[i];
  }
  return text;
}

// The text as a rewrite gets it: appended to what the buffer holds.
std::string SectionText(const CachedEntry& cached, std::string_view line_break = "\r\n") {
  std::string text = "kept";
  cached.AppendSectionText(&text, line_break);
  EXPECT_EQ(text.substr(0, 4), "kept");
  return text.substr(4);
}

TEST(CachedEntryTest, SectionTextIsTheLayoutOfItsRecordAndOtherLines) {
  // Every length of value and line must come out whole, and changing the
  // entry changes its text.
  for (const std::string& stem : kStems) {
    FltSimEntry record = EntryWithEveryField(stem);
    CachedEntry cached(record);
    std::vector<std::string> others = {stem + "other", "", "x"};
    for (const std::string& line : others) cached = WithOtherLine(cached, line);
    EXPECT_EQ(SectionText(cached), LaidOut(record, others));
    FltSimEntry replacement = EntryWithEveryField("new" + stem);
    cached.set_entry(replacement);
    EXPECT_EQ(SectionText(cached), LaidOut(replacement, others));
  }
  EXPECT_EQ(SectionText(CachedEntry()), LaidOut(FltSimEntry{}));
  EXPECT_EQ(CachedEntry().title(), "");
  EXPECT_TRUE(CachedEntry().other_lines().empty());
  CachedEntry only_other_lines;
  only_other_lines = WithOtherLine(only_other_lines, "x=1");
  EXPECT_EQ(SectionText(only_other_lines), LaidOut(FltSimEntry{}, {"x=1"}));
}

TEST(CachedEntryTest, SectionTextIsLaidOutInTheLineEndingAsked) {
  CachedEntry cached(EntryWithEveryField("v"));
  cached = WithOtherLine(cached, "visual_damage=1");
  for (std::string_view line_break : {"\r\n", "\n", "\r"}) {
    EXPECT_EQ(SectionText(cached, line_break),
              LaidOut(EntryWithEveryField("v"), {"visual_damage=1"}, line_break));
  }
}

}  // namespace
}  // namespace fltsim

namespace fltsim {
namespace {

// An entry kept as a view of the file's text gives what the same body read
// into a packed entry gives, changes into the packed form, and stays valid
// once everyone else has let the text go.
TEST(CachedEntryTest, AnEntryOfTheFileTextReadsAsItsPackedCopy) {
  const std::vector<std::string> bodies = {
      "title=Alpha\r\nsim=a\r\nui_variation=korven\r\nvisual_damage=1\r\n",
      "; only a comment first\n  title = \"Quoted\" \nextra\n\n",
      "sim=no title\r\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    auto text = std::make_shared<const std::string>("[fltsim.0]\r\n" + body);
    std::string_view in_text = std::string_view(*text).substr(12);
    VariationReader reader;
    CachedEntry packed;
    ASSERT_TRUE(reader.Read(in_text, &packed));
    ASSERT_TRUE(reader.Parse(in_text));
    CachedEntry viewed = CachedEntry::OfFileText(text, in_text, reader.values());
    text.reset();  // the entry alone holds the text now
    ExpectSameRecord(viewed.entry(), packed.entry());
    EXPECT_EQ(viewed.title(), packed.title());
    EXPECT_EQ(viewed.is_default(), packed.is_default());
    EXPECT_EQ(viewed.other_lines(), packed.other_lines());
    EXPECT_EQ(SectionText(viewed, "\n"), SectionText(packed, "\n"));
    CachedEntry changed = viewed;
    changed = WithOtherLine(changed, "added=1");
    std::vector<std::string_view> expected = packed.other_lines();
    expected.push_back("added=1");
    EXPECT_EQ(changed.other_lines(), expected);
    EXPECT_EQ(viewed.other_lines(), packed.other_lines()) << "a copy's change reached the original";
  }
}

}  // namespace
}  // namespace fltsim

namespace fltsim {
namespace {

// Loading reads only the title and the default marker of each section
// (ParseTitle), the rest later (Parse): both must read them alike, the
// section's content included, on tricky bodies and on every section of the
// real files.
TEST(VariationReaderTest, TheTitlePassReadsAsTheFullOne) {
  std::vector<std::string> bodies = {
      "title=A\r\nui_variation=KORVEN\r\n",
      "ui_variation = korven \r\ntitle = \"Quoted\"\r\n",
      "title\r\ntitle=later, hidden\r\n",             // a key without "=" hides the next
      std::string("ti\0tle=x\r\ntitle=y\r\n", 19),   // a NUL ends the key
      "[not a header=1\r\ntitle=[x]\r\n",
      "; comment\r\n\r\n",                              // no content
      "sim=only\r\n",                                   // content, no title
      "TITLE=Upper\r\nUI_Variation=Korven2\r\n",
      "title=\r\nui_variation=\r\n",                    // empty: the defaults
  };
  for (const std::string& file : fltsim::testing::CorpusFiles()) {
    ini::Document doc = ini::Document::Parse(fltsim::testing::CorpusBytes(file));
    doc.VisitFirstSections([&](std::string_view, std::string_view body) {
      bodies.emplace_back(body);
    });
  }
  constexpr size_t kVariation = EntryFieldIndex(&FltSimEntry::ui_variation);
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 80));
    VariationReader full;
    VariationReader title_only;
    bool has_content = full.Parse(body);
    ASSERT_EQ(title_only.ParseTitle(body), has_content);
    if (!has_content) continue;
    EXPECT_EQ(title_only.values()[0], full.values()[0]);
    EXPECT_EQ(title_only.values()[kVariation], full.values()[kVariation]);
  }
}

}  // namespace
}  // namespace fltsim
