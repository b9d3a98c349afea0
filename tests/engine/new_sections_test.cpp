// Sections added at the end of a file as one text (TextForNewSections, the
// way a rewrite lays out every variation) behave exactly as the same
// sections given one by one: every read, every later edit and the saved
// bytes agree. A value set in place acts as the text it makes. And a
// document that removes most of its sections and appends as many keeps
// finding each by name.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ini/document.h"

namespace fltsim::ini {
namespace {

// Items of lines given with "\n" between them, in the document's own line
// ending.
std::string Made(const std::string& item, std::string_view line_ending) {
  std::string out;
  for (char c : item) {
    if (c == '\n') {
      out.append(line_ending);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

const std::vector<std::string> kItems = {"title=Alpha\nsim=a", "title=Bravo\n;note\nsim=b",
                                         "title=Charlie"};

// The same sections written both ways, then the same follow-up.
struct FollowUp {
  const char* what;
  std::function<void(Document&)> edit;
};

// After the same follow-up, the two documents write the same text and read
// alike: `key` and the lines of each of `sections`.
void ExpectAlikeAfter(const FollowUp& follow_up, Document& one, Document& other,
                      std::initializer_list<const char*> sections, const char* key) {
  follow_up.edit(one);
  follow_up.edit(other);
  EXPECT_EQ(one.Text(), other.Text());
  for (const char* section : sections) {
    EXPECT_EQ(one.GetValue(section, key), other.GetValue(section, key));
    EXPECT_EQ(one.SectionLines(section), other.SectionLines(section));
  }
}

// Writes kItems as fltsim.0, 1, 2: one by one, or (a section already there
// given its text in place first) as one text of new sections.
void WriteAll(Document& doc, bool at_once) {
  std::string le(doc.line_ending());
  std::vector<size_t> appended;
  for (size_t i = 0; i < kItems.size(); ++i) {
    std::string name = "fltsim." + std::to_string(i);
    if (!at_once || doc.SectionLines(name)) {
      ASSERT_TRUE(doc.ReplaceSectionTextOfCheckedLines(name, Made(kItems[i], le)).ok());
    } else {
      appended.push_back(i);
    }
  }
  if (!at_once) return;
  std::string text = doc.TextForNewSections(0);
  for (size_t k = 0; k < appended.size(); ++k) {
    if (k > 0) text += le;
    text +=
        "[fltsim." + std::to_string(appended[k]) + "]" + le + Made(kItems[appended[k]], le) + le;
  }
  doc = Document::Parse(text);
}

TEST(NewSectionsTest, ReadEditAndSaveAsTheTextGivenAtOnce) {
  const std::vector<std::string> files = {
      "",
      "[General]\r\nkey=v\r\n",
      "[General]\nkey=v\n\n",
      "[General]\r\nkey=v",                                // no final line break
      "[fltsim.1]\r\ntitle=Old\r\n\r\n[Tail]\r\nx=1\r\n",  // one section already there
  };
  const std::vector<FollowUp> follow_ups = {
      {"nothing", [](Document&) {}},
      {"a value read", [](Document& d) { EXPECT_TRUE(d.GetValue("fltsim.1", "sim").has_value()); }},
      {"content asked", [](Document& d) { EXPECT_TRUE(d.HasContent("fltsim.2")); }},
      {"a value set", [](Document& d) { ASSERT_TRUE(d.SetValue("fltsim.0", "sim", "z").ok()); }},
      {"a key added", [](Document& d) { ASSERT_TRUE(d.SetValue("fltsim.2", "new", "1").ok()); }},
      {"a section removed", [](Document& d) { EXPECT_TRUE(d.RemoveSection("fltsim.1")); }},
      {"a section replaced",
       [](Document& d) { ASSERT_TRUE(d.ReplaceSection("fltsim.2", {"title=Delta"}).ok()); }},
      {"a section after it", [](Document& d) { ASSERT_TRUE(d.SetValue("Added", "k", "v").ok()); }},
  };
  for (const std::string& file : files) {
    for (const FollowUp& follow_up : follow_ups) {
      SCOPED_TRACE(testing::Message() << follow_up.what << " in \"" << file << "\"");
      Document at_once = Document::Parse(file);
      Document given = Document::Parse(file);
      WriteAll(at_once, true);
      WriteAll(given, false);
      // Given one by one, the blank line before a section belongs to its
      // header; in the file, and so in the text at once, to the section
      // before: the bytes agree, and reads agree with the file's.
      Document file_read = Document::Parse(given.Text());
      follow_up.edit(given);
      ExpectAlikeAfter(follow_up, at_once, file_read, {"fltsim.0", "fltsim.1", "fltsim.2"},
                       "title");
      EXPECT_EQ(at_once.Text(), given.Text());
    }
  }
}

// A value set in an untouched section is kept as an edit of that one line
// until the document is written; the section then reads and changes as if
// the document had been parsed from its new text.
TEST(NewSectionsTest, AValueSetInPlaceActsAsTheTextItMakes) {
  const std::vector<std::string> files = {
      "[a]\r\nk=1\r\nother=2\r\n\r\n[b]\r\nk = \"q\" ; c\r\n",
      "[a]\nk=1\n[b]\nk=x",  // the last line without a line break
  };
  const std::vector<FollowUp> follow_ups = {
      {"nothing", [](Document&) {}},
      {"the section read",
       [](Document& d) {
         (void)d.SectionLines("b");
         (void)d.GetValue("b", "k");
       }},
      {"set again", [](Document& d) { ASSERT_TRUE(d.SetValue("b", "k", "again").ok()); }},
      {"another key set", [](Document& d) { ASSERT_TRUE(d.SetValue("b", "new", "1").ok()); }},
      {"removed", [](Document& d) { EXPECT_TRUE(d.RemoveSection("b")); }},
      {"replaced", [](Document& d) { ASSERT_TRUE(d.ReplaceSection("b", {"z=1"}).ok()); }},
      {"a section after it", [](Document& d) { ASSERT_TRUE(d.SetValue("c", "k", "v").ok()); }},
  };
  for (const std::string& file : files) {
    for (const FollowUp& follow_up : follow_ups) {
      SCOPED_TRACE(testing::Message() << follow_up.what << " in \"" << file << "\"");
      Document edited = Document::Parse(file);
      ASSERT_TRUE(edited.SetValue("a", "k", "new").ok());
      ASSERT_TRUE(edited.SetValue("b", "K", "set").ok());
      Document reparsed = Document::Parse(edited.Text());
      ExpectAlikeAfter(follow_up, edited, reparsed, {"a", "b", "c"}, "k");
    }
  }
}

TEST(NewSectionsTest, NewSectionsFollowABlankLineAndEachOther) {
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"[General]\r\nkey=v\r\n", "[General]\r\nkey=v\r\n\r\n"},
      {"[General]\nkey=v", "[General]\nkey=v\n\n"},
      {"[General]\r\nkey=v\r\n  \r\n", "[General]\r\nkey=v\r\n  \r\n"},
      {"[General]", "[General]\r\n\r\n"},
  };
  for (const auto& c : cases) {
    Document doc = Document::Parse(c.file);
    EXPECT_EQ(doc.TextForNewSections(0), c.text) << c.file;
  }
}

TEST(NewSectionsTest, RemovingMostSectionsAndAppendingAsManyFindsEachByName) {
  // Enough appended sections that the section array must grow after most
  // of it was removed; names repeated and in other letter case, whose first
  // live section is the one every lookup finds.
  std::string file = "[dup]\r\nk=first\r\n[DUP]\r\nk=second\r\n";
  for (int n = 0; n < 1000; ++n) file += "[old." + std::to_string(n) + "]\r\nk=1\r\n";
  file += "[keep]\r\nk=kept\r\n";
  Document doc = Document::Parse(file);
  for (int n = 0; n < 1000; ++n) ASSERT_TRUE(doc.RemoveSection("old." + std::to_string(n)));
  for (int n = 0; n < 3000; ++n) {
    std::string name = "new." + std::to_string(n);
    ASSERT_TRUE(doc.ReplaceSectionTextOfCheckedLines(name, "k=" + std::to_string(n)).ok());
  }
  EXPECT_FALSE(doc.HasContent("old.5"));
  EXPECT_EQ(doc.GetValue("keep", "k"), "kept");
  for (int n : {0, 1, 1500, 2999})
    EXPECT_EQ(doc.GetValue("new." + std::to_string(n), "k"), std::to_string(n));
  EXPECT_EQ(doc.GetValue("dup", "k"), "first");
  EXPECT_TRUE(doc.RemoveSection("Dup"));
  EXPECT_EQ(doc.GetValue("dup", "k"), "second");
  // The saved text reads back the same.
  Document again = Document::Parse(doc.Text());
  EXPECT_EQ(again.SectionNames(), doc.SectionNames());
  EXPECT_EQ(again.Text(), doc.Text());
}

}  // namespace
}  // namespace fltsim::ini
