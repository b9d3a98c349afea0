// Reading values, sections and names from a parsed document.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ini/document.h"

namespace fltsim::ini {
namespace {

// Checks what a parsed document answers when it is only read: values, whether a section has
// content, its lines, the section names, the line ending for new lines, and the text itself. Each
// case parses its own short text and asks by name, so the cases share no state. The texts mix line
// endings, duplicates, NUL bytes and malformed headers, because the reader has to give a definite
// answer for those too.
struct ValueCase {
  const char* what;
  std::string text;
  std::string section;
  std::string key;
  // nullopt means the key was not found; an empty string means it was found without a value, as
  // for a bare "k" line.
  std::optional<std::string> value;
};

TEST(DocumentReadTest, GetValueFollowsThePlatformRules) {
  const std::string long_value(5000, 'x');
  // Quotes are dropped only when they enclose the whole value, so "\"v\" ; c" keeps them. The
  // lookup stays in the first section of the name: a key found only in a later duplicate counts as
  // missing. "[b" opens no section, so the key below it still belongs to "a".
  const ValueCase cases[] = {
      {"plain", "[a]\nk=v\n", "a", "k", "v"},
      {"section case", "[FLTSIM.0]\ntitle=T\n", "fltsim.0", "title", "T"},
      {"key case", "[a]\nKB_Checklists=c\n", "a", "kb_checklists", "c"},
      {"blanks trimmed", "[a]\n  k \t=  v v \t\n", "a", "k", "v v"},
      {"double quotes", "[a]\nk = \"v\"\n", "a", "k", "v"},
      {"single quotes", "[a]\nk='v'\n", "a", "k", "v"},
      {"inline comment kept", "[a]\nk = \"v\" ; c\n", "a", "k", "\"v\" ; c"},
      {"empty value", "[a]\nk=\n", "a", "k", ""},
      {"missing key", "[a]\nj=v\n", "a", "k", std::nullopt},
      {"missing section", "[a]\nk=v\n", "b", "k", std::nullopt},
      {"key without equals", "[a]\nk\n", "a", "k", ""},
      {"commented key", "[a]\n;k=v\n", "a", "k", std::nullopt},
      {"first of duplicate keys", "[a]\nk=1\nk=2\n", "a", "k", "1"},
      {"first of duplicate sections", "[a]\nk=1\n[A]\nk=2\n", "a", "k", "1"},
      {"key only in second duplicate section", "[a]\nj=1\n[a]\nk=2\n", "a", "k", std::nullopt},
      {"before first header", "k=v\n[a]\n", "", "k", "v"},
      {"bom before first header", "\xEF\xBB\xBF[a]\nk=v\n", "a", "k", "v"},
      {"crlf", "[a]\r\nk=v\r\n", "a", "k", "v"},
      {"cr only", "[a]\rk=v\r[b]\rk=w", "b", "k", "w"},
      {"no final newline", "[a]\nk=v", "a", "k", "v"},
      {"header without bracket is a line", "[a]\n[b\nk=v\n", "a", "k", "v"},
      {"long value whole", "[a]\nk=" + long_value + "\n", "a", "k", long_value},
  };
  for (const ValueCase& c : cases) {
    Document doc = Document::Parse(c.text);
    EXPECT_EQ(doc.GetValue(c.section, c.key), c.value) << c.what;
  }
}

TEST(DocumentReadTest, HasContentNeedsALineThatIsNotBlankOrComment) {
  // Only ";" starts a comment here, so a "//" line is content. The NUL rows pass their lengths, 10
  // and 12, because a plain literal would be cut at the NUL. In the second, the "=" stands on the
  // next line and does not count for the first.
  const std::pair<std::string, bool> cases[] = {
      {"[s]\nk=v\n", true},   {"[s]\n// note\n", true}, {"[s]\nbare\n", true},
      {"[s]\n\n  \n", false}, {"[s]\n; note\n", false}, {"[s]", false},
      {"[t]\nk=v\n", false},
      // content after blank and comment lines, in every line ending
      {"[s]\r\n\t \r\n;c\r\n  x\r\n", true},
      {"[s]\r;c\r\r \tk=v", true},
      {"[s]\n ; c\n\t k=v", true},
      {"[s]\r;c\r\r", false},
      {"[s]\n;c\n  ", false},
      // a line empty up to a NUL is content only when it holds "="
      {std::string("[s]\n \0k=v\n", 10), true},
      {std::string("[s]\n\0k\n;c=1\n", 12), false},
  };
  for (const auto& [text, has_content] : cases) {
    EXPECT_EQ(Document::Parse(text).HasContent("s"), has_content) << text;
  }
}

TEST(DocumentReadTest, SectionLinesAreTheBodyAsWritten) {
  Document doc = Document::Parse("[s]\r\n  k = \"v\" \r\n; c\r\n\r\n[t]\r\n");
  // Lines keep their blanks and quotes but lose their breaks, and the blank line before "[t]"
  // belongs to this body.
  EXPECT_EQ(doc.SectionLines("S"),
            (std::vector<std::string>{"  k = \"v\" ", "; c", ""}));
  EXPECT_EQ(doc.SectionLines("missing"), std::nullopt);
}

TEST(DocumentReadTest, SectionNamesInFileOrderWithDuplicates) {
  Document doc = Document::Parse("x=1\n[b]\n[ A ]\n[b]\n[c\n");
  // "[ A ]" loses its blanks but keeps its case, and "[c" is no header.
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"b", "A", "b"}));
}

TEST(DocumentReadTest, NewLinesUseTheFilesFirstLineEnding) {
  // The first break decides even when later ones differ; without any, CRLF is used.
  EXPECT_EQ(Document::Parse("[a]\nk=v\r\n").line_ending(), "\n");
  EXPECT_EQ(Document::Parse("[a]\r\nk=v\n").line_ending(), "\r\n");
  EXPECT_EQ(Document::Parse("[a]\rk=v").line_ending(), "\r");
  EXPECT_EQ(Document::Parse("[a]").line_ending(), "\r\n");
  EXPECT_EQ(Document::Parse("").line_ending(), "\r\n");
}

TEST(DocumentReadTest, UneditedDocumentGivesItsBytesBack) {
  const std::string texts[] = {
      "", "\xEF\xBB\xBF", "no header at all", "[a]", "\n\n[a]\r\nk=v\r\n\r\n[b]\rx\r",
      std::string("\0\0[a]\0\n", 7), "  [a]  ; c\n\tk\t=\tv\t\n"};
  for (const std::string& text : texts) EXPECT_EQ(Document::Parse(text).Text(), text);
}

}  // namespace
}  // namespace fltsim::ini
