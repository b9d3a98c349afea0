// A document edited in place reads, changes and saves as the same document
// parsed from its new text would. And a document that removes most of its
// sections and appends as many keeps finding each by name.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ini/document.h"

namespace fltsim::ini {
namespace {

// One follow-up edit, made to two documents.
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

// A value set in an untouched section: the section then reads and changes
// as if the document had been parsed from its new text.
TEST(DocumentRewriteTest, AValueSetInPlaceActsAsTheTextItMakes) {
  const std::vector<std::string> files = {
      "[a]\r\nk=1\r\nother=2\r\n\r\n[b]\r\nk = \"q\" ; c\r\n",
      "[a]\nk=1\n[b]\nk=x",  // the last line without a line break
  };
  const std::vector<FollowUp> follow_ups = {
      {"nothing", [](Document&) {}},
      {"the section read", [](Document& d) { (void)d.SectionLines("b"); (void)d.GetValue("b", "k"); }},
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

TEST(DocumentRewriteTest, RemovingMostSectionsAndAppendingAsManyFindsEachByName) {
  // Enough appended sections that the section array must grow after most
  // of it was removed; names repeated and in other letter case, whose first
  // live section is the one every lookup finds.
  std::string file = "[dup]\r\nk=first\r\n[DUP]\r\nk=second\r\n";
  for (int n = 0; n < 1000; ++n) file += "[old." + std::to_string(n) + "]\r\nk=1\r\n";
  file += "[keep]\r\nk=kept\r\n";
  Document doc = Document::Parse(file);
  for (int n = 0; n < 1000; ++n) ASSERT_TRUE(doc.RemoveSection("old." + std::to_string(n)));
  std::vector<std::string> items;
  for (int n = 0; n < 3000; ++n) items.push_back("k=" + std::to_string(n));
  for (size_t n = 0; n < items.size(); ++n) {
    ASSERT_TRUE(doc.ReplaceSectionTextOfCheckedLines("new." + std::to_string(n), items[n]).ok());
  }
  EXPECT_FALSE(doc.HasContent("old.5"));
  EXPECT_EQ(doc.GetValue("keep", "k"), "kept");
  for (int n : {0, 1, 1500, 2999}) EXPECT_EQ(doc.GetValue("new." + std::to_string(n), "k"), std::to_string(n));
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
