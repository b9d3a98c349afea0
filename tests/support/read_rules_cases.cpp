#include "support/read_rules_cases.h"

namespace fltsim::testing {

using namespace std::string_literals;  // "...\0..."s keeps its NUL bytes

namespace {

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

}  // namespace

const std::vector<ReadRuleCase>& ReadRuleCases() {
  static const std::vector<ReadRuleCase> cases = {
      // Names asked for are trimmed, as the names in the file are.
      {"section asked with a leading blank", "[fltsim.0]\r\ntitle=A\r\n", " fltsim.0", "title",
       "A", 1},
      {"section asked with trailing blanks", "[fltsim.0]\r\ntitle=A\r\n", "fltsim.0 \t",
       "title", "A", 1},
      // The blanks are 0x09-0x0D, 0x1A and space.
      {"DOS end-of-file byte after the last value", "[fltsim.0]\r\ntitle=A\x1a", "fltsim.0",
       "title", "A", 1},
      {"DOS end-of-file byte on a line of its own", "[fltsim.0]\r\n\x1a\r\n", "fltsim.0",
       "title", std::nullopt, 0},
      {"quotes inside blanks of every kind", "[fltsim.0]\r\n\ftitle\v=\x1a \"A \"\t\x1a\r\n",
       "fltsim.0", "title", "A ", 1},
      {"VT before a header", "[fltsim.0]\r\ntitle=A\r\n\v[fltsim.1]\r\ntitle=B\r\n", "fltsim.1",
       "title", "B", 2},
      {"FF before the first header", "\f[fltsim.0]\r\ntitle=A\r\n", "fltsim.0", "title", "A", 1},
      {"end-of-file byte before a header", "[a]\r\n\x1a[fltsim.0]\r\ntitle=A\r\n", "fltsim.0",
       "title", "A", 1},
      {"blanks of every kind inside the brackets", "[\v fltsim.0\x1a]\r\ntitle=A\r\n",
       "fltsim.0", "title", "A", 1},
      {"other control bytes are not blanks", "[fltsim.0]\r\ntitle=\x08" "A\x0e\r\n", "fltsim.0",
       "title", "\x08" "A\x0e", 1},
      // A NUL byte ends a value or a name.
      {"NUL ends a value", "[fltsim.0]\r\ntitle=A\0B\r\n"s, "fltsim.0", "title", "A", 1},
      {"NUL after a trimmed blank", "[fltsim.0]\r\ntitle=A \0 B\r\n"s, "fltsim.0", "title",
       "A ", 1},
      {"NUL-only line is not content", "[fltsim.0]\r\n\0\r\n"s, "fltsim.0", "title",
       std::nullopt, 0},
      {"line empty up to a NUL, without equals, is not content", "[fltsim.0]\r\n\0title\r\n"s,
       "fltsim.0", "title", std::nullopt, 0},
      // The line's name is empty, but it has a value: it is content, and it
      // names no key that can be asked for.
      {"line empty up to a NUL that holds equals is content",
       "[fltsim.0]\r\n \0title=A\r\n"s, "fltsim.0", "title", std::nullopt, 1},
      {"line empty up to a NUL hides no later key", "[fltsim.0]\r\n\0title=A\r\ntitle=B\r\n"s,
       "fltsim.0", "title", "B", 1},
      {"NUL after a blank inside the brackets", "[fltsim.0 \0]\r\ntitle=A\r\n"s, "fltsim.0",
       "title", std::nullopt, 0},
      {"NUL before a blank inside the brackets", "[fltsim.0\0 ]\r\ntitle=A\r\n"s, "fltsim.0",
       "title", "A", 1},
      // The empty name is the text before the first header.
      {"empty section name reads the keys before the first header",
       "title=A\r\n[a]\r\ntitle=B\r\n", "", "title", "A", 0},
      {"empty section name after a byte-order mark", "\xEF\xBB\xBFtitle=A\r\n[a]\r\n", "",
       "title", "A", 0},
      {"a header without a name is not the empty name's section", "[]\r\ntitle=B\r\n", "",
       "title", std::nullopt, 0},
      // A NUL in every other byte of the first 512 does not make a file that
      // starts as 8-bit text UTF-16.
      {"NUL in every other byte after an 8-bit start",
       "[fltsim.0]\r\ntitle=A\0"s + Repeated("B\0"s, 300), "fltsim.0", "title", "A", 1},
      {"UTF-8 byte-order mark before the first header", "\xEF\xBB\xBF[fltsim.0]\r\ntitle=A\r\n",
       "fltsim.0", "title", "A", 1},
      // A line without "=" is a key without a value.
      {"line without equals hides a later key", "[fltsim.0]\r\ntitle=T\r\ntexture\r\ntexture=X\r\n",
       "fltsim.0", "texture", "", 1},
      {"line without equals of another name", "[fltsim.0]\r\ntitle=T\r\ntextures\r\ntexture=X\r\n",
       "fltsim.0", "texture", "X", 1},
      {"blanks around a line without equals", "[fltsim.0]\r\ntitle=T\r\n\t texture \x1a\r\ntexture=X\r\n",
       "fltsim.0", "texture", "", 1},
  };
  return cases;
}

}  // namespace fltsim::testing
