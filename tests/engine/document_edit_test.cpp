// Each kind of edit changes only its own lines, in the file's own style.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ini/document.h"

namespace fltsim::ini {
namespace {

// Checks edits on a parsed document by comparing its whole text afterwards, so a stray change
// outside the edited lines fails along with a wrong edit. Most tests are tables whose rows hold a
// starting text and a callable, made by the small builders or written in place. The text is parsed
// afresh for each row, so no state passes between rows. Refused edits are judged by their status
// code and by the text staying as it was, and the large-file test compares two documents that
// should end up alike.
struct EditCase {
  const char* what;
  std::string before;
  std::function<void(Document&)> edit;
  std::string after;
};

// A failed ASSERT inside an edit returns only from that callable, so the text is still compared
// and the later rows still run.
void ExpectEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    Document doc = Document::Parse(c.before);
    c.edit(doc);
    EXPECT_EQ(doc.Text(), c.after) << c.what;
  }
}

// The closure copies the strings, because it runs long after these parameters are gone. It must
// return void for ASSERT_TRUE to compile in it.
auto Set(std::string section, std::string key, std::string value) {
  return [=](Document& doc) { ASSERT_TRUE(doc.SetValue(section, key, value).ok()); };
}

// Expects the section to exist; the case of a missing one is written out in its own test.
auto Remove(std::string section) {
  return [=](Document& doc) { EXPECT_TRUE(doc.RemoveSection(section)); };
}

auto Replace(std::string section, std::vector<std::string> lines) {
  return [=](Document& doc) {
    // The views are made at the call, over the closure's own copies. Views captured when the
    // closure is built would point into the parameter's strings, which die with this function.
    std::vector<std::string_view> views(lines.begin(), lines.end());
    ASSERT_TRUE(doc.ReplaceSection(section, views).ok());
  };
}

// The text is the whole body, its lines parted by the file's own line ending and the last one left
// without: "x=1\ny=2" is two lines.
auto AdoptText(std::string section, std::string text) {
  return [=](Document& doc) { ASSERT_TRUE(doc.ReplaceSectionTextOfCheckedLines(section, text).ok()); };
}

TEST(DocumentEditTest, SetValueRewritesOnlyTheValue) {
  // A missing key goes after the section's last line that is not blank, so the blank line before
  // "[b]" still separates the two. At an open end the break is put before the new line and none
  // after it. A missing section is appended after exactly one blank line, reusing one already
  // there, and does end in a break. A text without any break, "[a]" or an empty one, gets CRLF.
  ExpectEdits({
      {"plain", "[a]\nk=old\nj=1\n", Set("a", "k", "new"), "[a]\nk=new\nj=1\n"},
      {"spacing and key case kept", "[A]\r\n  Key \t=  old  \r\n", Set("a", "key", "new"),
       "[A]\r\n  Key \t=  new  \r\n"},
      {"quotes kept", "[a]\nk = \"old\"\n", Set("a", "k", "new"), "[a]\nk = \"new\"\n"},
      {"first duplicate only", "[a]\nk=1\nk=2\n", Set("a", "k", "3"), "[a]\nk=3\nk=2\n"},
      {"no final newline kept", "[a]\nk=old", Set("a", "k", "new"), "[a]\nk=new"},
      {"empty value filled", "[a]\nk=\n", Set("a", "k", "v"), "[a]\nk=v\n"},
      {"missing key after last line", "[a]\nj=1\n\n[b]\n", Set("a", "k", "v"),
       "[a]\nj=1\nk=v\n\n[b]\n"},
      {"missing key at open end", "[a]\nj=1", Set("a", "k", "v"), "[a]\nj=1\nk=v"},
      {"missing key in empty section", "[a]\n[b]\n", Set("a", "k", "v"), "[a]\nk=v\n[b]\n"},
      {"missing key after bare header", "[a]", Set("a", "k", "v"), "[a]\r\nk=v"},
      {"missing section, crlf file", "[a]\r\nj=1\r\n", Set("b", "k", "v"),
       "[a]\r\nj=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"missing section after blank line", "[a]\nj=1\n\n", Set("b", "k", "v"),
       "[a]\nj=1\n\n[b]\nk=v\n"},
      {"missing section, no final newline", "[a]\nj=1", Set("b", "k", "v"),
       "[a]\nj=1\n\n[b]\nk=v\n"},
      {"new file", "", Set("b", "k", "v"), "[b]\r\nk=v\r\n"},
      {"cr-only file", "[a]\rj=1\r", Set("a", "k", "v"), "[a]\rj=1\rk=v\r"},
  });
}

TEST(DocumentEditTest, RemoveSectionTakesHeaderToNextHeader) {
  // A removed section takes its own trailing comments and blank lines with it, while the blank
  // line above its header stays: "[a]\n1\n\n[b]\n2" leaves "[a]\n1\n\n".
  ExpectEdits({
      {"middle", "[a]\n1\n\n[b]\n2\n; b note\n\n[c]\n3\n", Remove("B"), "[a]\n1\n\n[c]\n3\n"},
      {"last", "[a]\n1\n\n[b]\n2", Remove("b"), "[a]\n1\n\n"},
      {"first duplicate only", "[a]\n1\n[a]\n2\n", Remove("a"), "[a]\n2\n"},
      {"bom stays", "\xEF\xBB\xBF[a]\n1\n[b]\n", Remove("a"), "\xEF\xBB\xBF[b]\n"},
      {"text before first header stays", "top\n[a]\n1\n", Remove("a"), "top\n"},
  });
  Document doc = Document::Parse("[a]\n");
  EXPECT_FALSE(doc.RemoveSection("b"));
  EXPECT_EQ(doc.Text(), "[a]\n");
}

TEST(DocumentEditTest, ReplaceSectionKeepsHeaderAndSeparator) {
  // Blank lines at the end of the old body count as separator, not content, so both of those
  // before "[b]" survive the replacement.
  ExpectEdits({
      {"replaced in place", "[a]\n1\n\n[s]\nold\n\n\n[b]\n", Replace("s", {"x=1", "y=2"}),
       "[a]\n1\n\n[s]\nx=1\ny=2\n\n\n[b]\n"},
      {"header case kept", "[FLTSIM.0]\r\nold\r\n", Replace("fltsim.0", {"x=1"}),
       "[FLTSIM.0]\r\nx=1\r\n"},
      {"open end kept", "[s]\nold", Replace("s", {"x=1", "y=2"}), "[s]\nx=1\ny=2"},
      {"bare header at end", "[s]", Replace("s", {"x=1"}), "[s]\r\nx=1"},
      {"appended when missing", "[a]\n1\n", Replace("s", {"x=1", "// c"}),
       "[a]\n1\n\n[s]\nx=1\n// c\n"},
      {"appended twice", "[a]\n1\n",
       [](Document& doc) {
         ASSERT_TRUE(doc.ReplaceSection("s", {"x=1"}).ok());
         ASSERT_TRUE(doc.ReplaceSection("t", {"y=1"}).ok());
       },
       "[a]\n1\n\n[s]\nx=1\n\n[t]\ny=1\n"},
      {"removed then written", "[a]\n1\n\n[s]\nold\n",
       [](Document& doc) {
         // Removal leaves the blank line above "[s]", and the append must reuse it; adding another
         // would give two blank lines before the new header.
         doc.RemoveSection("s");
         ASSERT_TRUE(doc.ReplaceSection("s", {"new"}).ok());
       },
       "[a]\n1\n\n[s]\nnew\n"},
  });
}

// Only a first section with content goes; an empty one stays, and with it
// any later section of its name.
TEST(DocumentEditTest, RemoveSectionWithContentKeepsEmptySections) {
  const struct {
    const char* what;
    std::string before;
    bool removed;
    std::string after;
  } cases[] = {
      {"content", "[a]\n1\n[s]\nk=v\n[b]\n", true, "[a]\n1\n[b]\n"},
      {"only comments and blanks", "[s]\n; c\n\n[b]\n", false, "[s]\n; c\n\n[b]\n"},
      {"missing", "[a]\nk=v\n", false, "[a]\nk=v\n"},
      {"empty first of two", "[S]\n[s]\nk=v\n", false, "[S]\n[s]\nk=v\n"},
      {"first of two with content", "[S]\nk=1\n[s]\nk=2\n", true, "[s]\nk=2\n"},
  };
  for (const auto& c : cases) {
    Document doc = Document::Parse(c.before);
    // The search stops at the first section of the name. With "[S]\n[s]\nk=v\n" that one is empty,
    // so the result is false even though the second has content.
    EXPECT_EQ(doc.RemoveSectionWithContent("s"), c.removed) << c.what;
    EXPECT_EQ(doc.Text(), c.after) << c.what;
  }
}

// The same section written from one text in the file's own line ending
// gives the bytes the list of its lines gives, the text kept as it is.
TEST(DocumentEditTest, ReplaceSectionTextKeepsTextInTheFilesEnding) {
  // The document adds the break after the last line itself, so a text ending in "\n" yields an
  // extra empty line. An empty text means no lines at all, not one empty line.
  ExpectEdits({
      {"lf file", "[s]\nold\n\n[b]\n", AdoptText("s", "x=1\ny=2"),
       "[s]\nx=1\ny=2\n\n[b]\n"},
      {"crlf file", "[s]\r\nold\r\n", AdoptText("s", "x=1\r\ny=2"),
       "[s]\r\nx=1\r\ny=2\r\n"},
      {"cr file", "[s]\rold\r", AdoptText("s", "x=1\ry=2"), "[s]\rx=1\ry=2\r"},
      {"empty last line", "[s]\nold\n", AdoptText("s", "x=1\n"), "[s]\nx=1\n\n"},
      {"no lines", "[s]\nold\n\n[b]\n", AdoptText("s", ""), "[s]\n\n[b]\n"},
      {"open end kept", "[s]\nold", AdoptText("s", "x=1\ny=2"), "[s]\nx=1\ny=2"},
      {"appended when missing", "[a]\n1\n", AdoptText("s", "x=1\n// c"),
       "[a]\n1\n\n[s]\nx=1\n// c\n"},
  });
}

struct RefusalCase {
  const char* what;
  // Returns the status instead of asserting on it, since here failure is the expected outcome.
  std::function<Status(Document&)> edit;
};

// A large file whose variations are all removed and written anew: the
// document then drops the original text and keeps copies of what is still
// shown. Every byte must come out as if nothing had been dropped, so the
// same edits on the file without those sections give the reference.
TEST(DocumentEditTest, RewritingMostOfALargeFileKeepsEveryOtherByte) {
  const std::string head = "; head\r\n[General]\r\nkey = old ; note\r\n\r\n";
  const std::string tail = "[Radios]\r\nAudio.1=1";  // no final line break
  std::string variations;
  // Grows to 1.5 MiB, some 6,500 sections of about 240 bytes. They are numbered from 0 without a
  // gap, which the removal loop relies on to reach them all.
  for (int n = 0; variations.size() < 3 * 1024 * 1024 / 2; ++n) {
    variations += "[fltsim." + std::to_string(n) + "]\r\ntitle=Livery " + std::to_string(n) +
                  "\r\n" + std::string(200, 'v') + "=1\r\n\r\n";
  }
  auto rewrite = [](Document& doc, bool remove_variations) {
    // The condition does the removing and ends the loop at the first number not found. With the
    // flag false, RemoveSection is not called.
    for (int n = 0; remove_variations && doc.RemoveSection("fltsim." + std::to_string(n)); ++n) {
    }
    // Reading between the removals and the next edits checks that lookups still find the right
    // bytes by then. The "; note" is part of the value, so setting the key replaces it too.
    EXPECT_EQ(doc.GetValue("General", "key"), "old ; note");
    ASSERT_TRUE(doc.SetValue("general", "KEY", "new").ok());
    for (int n = 0; n < 3; ++n) {
      std::string title = "title=New " + std::to_string(n);
      // No variation is left in either document, so these are appended; the first must also supply
      // the line break that the tail lacks.
      ASSERT_TRUE(doc.ReplaceSection("fltsim." + std::to_string(n), {title, "sim=x"}).ok());
    }
    EXPECT_EQ(doc.GetValue("Radios", "Audio.1"), "1");
  };
  Document large = Document::Parse(head + variations + tail);
  rewrite(large, true);
  Document reference = Document::Parse(head + tail);
  rewrite(reference, false);
  EXPECT_EQ(large.Text(), reference.Text());
  // Comparing the two documents would miss a mistake made in both, so the start is also checked
  // against fixed bytes: 8 + 11 + 11 = 30 characters.
  EXPECT_EQ(large.Text().substr(0, 30), "; head\r\n[General]\r\nkey = new\r\n");
}

TEST(DocumentEditTest, RefusesTextThatIsNotOneLine) {
  // Written out, these would read back as something else: "x\n[evil]" would open a section, ";k"
  // would be a comment, and "k=x" would become key "k". Blanks around a section name are trimmed
  // on reading, so " a" would not come back as given. The empty name, which reads the lines before
  // the first header, cannot be written to.
  const RefusalCase cases[] = {
      {"value with LF", [](Document& d) { return d.SetValue("a", "k", "x\n[evil]"); }},
      {"value with CR", [](Document& d) { return d.SetValue("a", "k", "x\ry=1"); }},
      {"key with equals", [](Document& d) { return d.SetValue("a", "k=x", "v"); }},
      {"key with LF", [](Document& d) { return d.SetValue("a", "k\nx", "v"); }},
      {"key starting with bracket", [](Document& d) { return d.SetValue("a", "[k", "v"); }},
      {"key starting with semicolon", [](Document& d) { return d.SetValue("a", ";k", "v"); }},
      {"empty key", [](Document& d) { return d.SetValue("a", "", "v"); }},
      {"section with bracket", [](Document& d) { return d.SetValue("a]", "k", "v"); }},
      {"section with LF", [](Document& d) { return d.SetValue("a\n", "k", "v"); }},
      {"section with CR", [](Document& d) { return d.SetValue("a\rb", "k", "v"); }},
      {"section starting with a blank", [](Document& d) { return d.SetValue(" a", "k", "v"); }},
      {"section ending with a tab", [](Document& d) { return d.SetValue("a\t", "k", "v"); }},
      {"empty section name", [](Document& d) { return d.SetValue("", "k", "v"); }},
      {"section line with LF", [](Document& d) { return d.ReplaceSection("a", {"x\ny"}); }},
      {"section line that is a header",
       [](Document& d) { return d.ReplaceSection("a", {"[evil]"}); }},
      {"section text's name with bracket",
       [](Document& d) { return d.ReplaceSectionTextOfCheckedLines("a]", "x=1"); }},
  };
  const std::string before = "[a]\nk=v\n";
  for (const RefusalCase& c : cases) {
    Document doc = Document::Parse(before);
    EXPECT_EQ(c.edit(doc).code(), Status::Code::kInvalid) << c.what;
    // A refusal must come before any change, or half an edit would remain.
    EXPECT_EQ(doc.Text(), before) << c.what;
  }
}

}  // namespace
}  // namespace fltsim::ini
