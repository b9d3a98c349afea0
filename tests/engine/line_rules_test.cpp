// How single lines are read: the platform's matching rules.
#include "ini/line_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fltsim::ini {
namespace {

struct HeaderCase {
  std::string line;
  std::optional<std::string> name;  // nullopt: not a header
};

TEST(LineRulesTest, HeaderNameRunsToLastBracketAndIsTrimmed) {
  const HeaderCase cases[] = {
      {"[fltsim.0]", "fltsim.0"},
      {"  \t[ fltsim.0 ]  ", "fltsim.0"},
      {"[a]b]", "a]b"},
      {"[flaps.0]       //comment", "flaps.0"},
      {"[LIGHTS] ; comment", "LIGHTS"},
      {"[]", ""},
      {"[fltsim.0", std::nullopt},
      {"x[fltsim.0]", std::nullopt},
      {"//[Flaps.0]", std::nullopt},
      {";[fltsim.0]", std::nullopt},
      {"", std::nullopt},
  };
  for (const HeaderCase& c : cases) {
    std::string_view name;
    bool is_header = ParseHeader(c.line, &name);
    EXPECT_EQ(is_header, c.name.has_value()) << c.line;
    if (is_header && c.name) {
      EXPECT_EQ(name, *c.name) << c.line;
    }
  }
}

struct KeyCase {
  std::string line;
  bool is_key;
  std::string key;
  std::string value;  // trimmed, still quoted
};

TEST(LineRulesTest, KeyLineSplitsAtFirstEquals) {
  const KeyCase cases[] = {
      {"title=Acme 737", true, "title", "Acme 737"},
      {"  title = Acme 737  ", true, "title", "Acme 737"},
      {"title\t=\t\"Acme\"\t; note", true, "title", "\"Acme\"\t; note"},
      {"a==b", true, "a", "=b"},
      {"texture=", true, "texture", ""},
      {"=orphan", true, "", "orphan"},
      {"#title=x", true, "#title", "x"},
      {"//title=x", true, "//title", "x"},
      {"; title=x", false, "", ""},
      {"bare text line", false, "", ""},
      {"[fltsim.0]", false, "", ""},
      {"", false, "", ""},
  };
  for (const KeyCase& c : cases) {
    std::string_view key;
    std::string_view value;
    EXPECT_EQ(ParseKeyLine(c.line, &key, &value), c.is_key) << c.line;
    if (c.is_key) {
      EXPECT_EQ(key, c.key) << c.line;
      EXPECT_EQ(value, c.value) << c.line;
    }
  }
}

TEST(LineRulesTest, UnquoteDropsOneMatchingPair) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"Acme\"", "Acme"},     {"'Acme'", "Acme"},   {"\"\"", ""},
      {"\"", "\""},             {"\"Acme'", "\"Acme'"}, {"'\"a\"'", "\"a\""},
      {"\"a\" ; c", "\"a\" ; c"}, {"plain", "plain"},
  };
  for (const auto& [quoted, plain] : cases) EXPECT_EQ(Unquote(quoted), plain) << quoted;
}

TEST(LineRulesTest, NamesCompareIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(NamesEqual("FLTSIM.0", "fltsim.0"));
  EXPECT_TRUE(NamesEqual("KB_Checklists", "kb_checklists"));
  EXPECT_FALSE(NamesEqual("fltsim.0", "fltsim.00"));
  EXPECT_FALSE(NamesEqual("\xC9t\xE9", "\xE9t\xE9"));  // Latin-1 letters are not folded
}

TEST(LineRulesTest, LinesEndAtCrLfLfOrCr) {
  std::string_view rest = "a\r\nb\nc\rd";
  EXPECT_EQ(NextLine(&rest), "a");
  EXPECT_EQ(NextLine(&rest), "b");
  EXPECT_EQ(NextLine(&rest), "c");
  EXPECT_EQ(NextLine(&rest), "d");
  EXPECT_TRUE(rest.empty());
}

// Line breaks are searched a word at a time: a break in any byte of a word,
// beside bytes that differ from CR or LF by one bit or carry the high bit,
// must be found exactly where it is.
TEST(LineRulesTest, FindsTheFirstWantedByteAtEveryPosition) {
  // Every length across the widths searched at once, the byte at every
  // position, fillers next to the wanted bytes' values and with the high
  // bit, and a later one that must not be taken for the first.
  struct Search {
    const char* what;
    std::vector<char> wanted;
    size_t (*find)(std::string_view);
  };
  const Search searches[] = {
      {"line break", {'\n', '\r'}, [](std::string_view text) { return FindLineBreak(text); }},
      {"bracket", {'['}, [](std::string_view text) { return text.find('['); }},
  };
  for (const Search& search : searches) {
    for (char filler : {'x', '\x0B', '\x0C', '\x8A', '\x8D', '\xFF', '\0', 'Z', '\\', '\xDB'}) {
      for (size_t length = 0; length <= 40; ++length) {
        std::string text(length, filler);
        EXPECT_EQ(search.find(text), std::string_view::npos) << search.what << " " << length;
        for (size_t at = 0; at < length; ++at) {
          for (char wanted : search.wanted) {
            std::string with_byte = text;
            with_byte[at] = wanted;
            if (at + 1 < length) with_byte[length - 1] = search.wanted.front();
            EXPECT_EQ(search.find(with_byte), at)
                << search.what << " length " << length << " at " << at;
          }
        }
      }
    }
  }
}

TEST(LineRulesTest, CommentsAreSemicolonLinesOnly) {
  EXPECT_TRUE(IsCommentLine("  ; note"));
  EXPECT_FALSE(IsCommentLine("// note"));
  EXPECT_FALSE(IsCommentLine("# note"));
  EXPECT_FALSE(IsBlankLine("// note"));  // content: neither blank nor a comment
  EXPECT_TRUE(IsBlankLine(" \t "));
}

TEST(LineRulesTest, NamesThatCompareEqualHashEqual) {
  // The section index finds a name asked for in any case only if both
  // spellings hash alike: every byte, in its other case where it has one, at
  // every position of a name. The bytes beside the letters do not fold.
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    char other =
        FoldAscii(c) != c ? FoldAscii(c) : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (size_t at = 0; at < 17; ++at) {
      std::string name(17, 'k');
      std::string variant = name;
      name[at] = c;
      variant[at] = other;
      ASSERT_EQ(NamesEqual(name, variant), true);
      ASSERT_EQ(FoldedNameHash(name), FoldedNameHash(variant)) << "byte " << byte << " at " << at;
    }
  }
  EXPECT_FALSE(NamesEqual("@[`{", "`{@["));
}

}  // namespace
}  // namespace fltsim::ini
