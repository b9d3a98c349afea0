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
    "",  // empty values are items too
    "plain",
    std::string("nul\0inside", 10),
    "line\nbreak\r\ninside",  // never stored by the library, still kept whole
    std::string(127, 'a'),    // lengths around the one-byte limit
    std::string(128, 'b'),
    std::string(70000, 'c'),  // a three-byte length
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
    EXPECT_EQ(cached.other_lines(), (std::vector<std::string_view>{stem + "other", ""}));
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

// Other lines that follow one another in the file are held together; laid
// out in any line ending, and laid out again in another, they come out one
// by one as the lines they were.
TEST(CachedEntryTest, OtherLinesReadTogetherAreLaidOutLineByLine) {
  const std::vector<std::string> expected_others = {"a=1", "; note", "b=2", "c=3", "d=4"};
  const std::vector<std::string> bodies = {
      "a=1\n; note\ntitle=T\nb=2\nc=3\n\nd=4\n",
      "a=1\r\n; note\r\ntitle=T\r\nb=2\r\nc=3\r\n\r\nd=4\r\n",
      "a=1\r; note\rtitle=T\rb=2\rc=3\r\rd=4\r",
      "a=1\n; note\r\ntitle=T\nb=2\rc=3\nd=4",  // a break of each kind between them
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(::testing::PrintToString(body));
    std::optional<CachedEntry> read_or_not = ReadVariation(body);
    ASSERT_TRUE(read_or_not);
    const CachedEntry& read = *read_or_not;
    std::vector<std::string_view> others = read.other_lines();
    EXPECT_EQ(std::vector<std::string>(others.begin(), others.end()), expected_others);
    for (std::string_view first : {"\n", "\r\n", "\r"}) {
      for (std::string_view second : {"\n", "\r\n", "\r"}) {
        CachedEntry moved = read;
        auto text = std::make_shared<std::string>(moved.SectionTextSize(first), '\0');
        char* end = moved.LayOutAndMove(text->data(), text->data(), first);
        ASSERT_EQ(end, text->data() + text->size());
        moved.set_text(text);
        EXPECT_EQ(*text, LaidOut(read.entry(), expected_others, first));
        EXPECT_EQ(SectionText(moved, second), LaidOut(read.entry(), expected_others, second));
        others = moved.other_lines();
        EXPECT_EQ(std::vector<std::string>(others.begin(), others.end()), expected_others);
      }
    }
  }
}

}  // namespace
}  // namespace fltsim

namespace fltsim {
namespace {

// A variation read in place, from the file's text, is read as the engine's
// own lookups read its section: each field as GetValue finds it (an empty
// or missing one its default), the other lines as the section lists them,
// and no entry at all for a section without content; on tricky bodies and
// on every section of the real files. It stays valid once everyone else has
// let the text go, and a copy's change never reaches it.
TEST(CachedEntryTest, AVariationReadInPlaceReadsAsTheEngineLooksItUp) {
  std::vector<std::string> bodies = {
      "title=Alpha\r\nsim=a\r\nui_variation=korven\r\nvisual_damage=1\r\n",
      "; only a comment first\n  title = \"Quoted\" \nextra\n\n",
      "sim=no title\r\n",
      "title\r\ntitle=later, hidden\r\n",           // a key without "=" hides the next
      std::string("ti\0tle=x\r\ntitle=y\r\n", 19),  // a NUL ends the key
      std::string("\0=x\r\n", 6),                   // empty up to a NUL, with "=": content
      "[not a header=1\r\ntitle=[x]\r\n",
      "; comment\r\n\r\n",  // no content
      "TITLE=Upper\r\nUI_Variation=Korven2\r\n",
      "title=\r\nui_variation=\r\nmodel=\r\n",  // empty: the defaults
      "title=A\r\n// Korven Added Variables\r\n  // END Korven Added Variables\r\n",
  };
  for (const std::string& file : fltsim::testing::CorpusFiles()) {
    ini::Document doc = ini::Document::Parse(fltsim::testing::CorpusBytes(file));
    doc.VisitFirstSections(
        [&](std::string_view, std::string_view body) { bodies.emplace_back(body); });
  }
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 80));
    auto text = std::make_shared<const std::string>("[fltsim.0]\r\n" + body);
    ini::Document doc = ini::Document::Parse(*text);
    std::string_view in_text = std::string_view(*text).substr(12);
    std::optional<CachedEntry> read_in_place = ReadVariation(in_text, text);
    ASSERT_EQ(read_in_place.has_value(), doc.HasContent("fltsim.0"));
    if (!read_in_place) continue;
    const CachedEntry& read = *read_in_place;
    text.reset();  // the entry alone holds the text now
    for (size_t i = 0; i < kEntryFields.size(); ++i) {
      std::string expected = doc.GetValue("fltsim.0", kEntryKeys[i]).value_or("");
      if (expected.empty()) expected = kEntryDefaults[i];
      EXPECT_EQ(read.value(i), expected) << kEntryKeys[i];
    }
    std::vector<std::string> others;
    const std::vector<std::string> lines = doc.SectionLines("fltsim.0").value();
    for (const std::string& line : lines) {
      std::string_view key;
      std::string_view value;
      bool has_equals = false;
      if (ini::IsBlankLine(line) || IsLayoutCommentLine(line)) continue;
      if (ini::ReadKeyLine(line, &key, &value, &has_equals) && EntryFieldIndex(key) >= 0) continue;
      others.push_back(line);
    }
    std::vector<std::string_view> read_others = read.other_lines();
    EXPECT_EQ(std::vector<std::string>(read_others.begin(), read_others.end()), others);
    std::optional<CachedEntry> copy = ReadVariation(body);
    ASSERT_TRUE(copy);
    EXPECT_EQ(SectionText(read, "\n"), SectionText(*copy, "\n"));
    CachedEntry changed = read;
    changed = WithOtherLine(changed, "added=1");
    EXPECT_EQ(changed.other_lines().size(), read.other_lines().size() + 1);
    EXPECT_EQ(read.other_lines(), copy->other_lines()) << "a copy's change reached the original";
  }
}

}  // namespace
}  // namespace fltsim
