// ReplaceIniItem and ReplaceIniItemInAllSections.

#include <gtest/gtest.h>

#include <string>

#include "support/file_access.h"
#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

// Checks how the library edits part of an INI value, first for one key in one section, then across
// a numbered family of sections. A typical test writes a small file at the shared path, calls an
// export and compares the return value and the whole file byte for byte, so a stray change
// elsewhere in the file fails too. A return of 1 doesn't prove an edit: it also covers a search
// text that isn't found.
class SubstitutionTest : public ExportTest {
 protected:
  // Only a name at this point; each test writes the file itself. The initializer relies on the
  // base class having built dir first.
  std::string path = dir.File("aircraft.cfg");

  // Passes the pointers through unchanged, so a test can hand the export a null argument.
  int32_t Replace(const char* section, const char* key, const char* find, const char* with) {
    return lib->ReplaceIniItem(path.c_str(), section, key, find, with);
  }
};

struct ReplaceCase {
  std::string value;
  std::string find;
  std::string replacement;
  std::string result;
};

TEST_F(SubstitutionTest, ReplacesEveryOccurrenceLeftToRightWithoutRescanning) {
  // After a match the search resumes behind it: in "aaa" the first "aa" becomes "b" and the lone
  // "a" left over can't match, giving "ba". The "b" inside an inserted "xb" isn't matched again.
  // The last three rows change nothing yet still expect 1.
  const ReplaceCase cases[] = {
      {"abcabc", "b", "xb", "axbcaxbc"},
      {"aaa", "aa", "b", "ba"},
      {"texture.old", "old", "", "texture."},
      {"CaSe", "case", "x", "CaSe"},
      {"abc", "", "x", "abc"},
      {"abc", "zzz", "x", "abc"},
  };
  for (const ReplaceCase& c : cases) {
    WriteBytes(path, "[s]\nk=" + c.value + "\n");
    EXPECT_EQ(Replace("s", "k", c.find.c_str(), c.replacement.c_str()), 1) << c.value;
    EXPECT_EQ(ReadBytes(path), "[s]\nk=" + c.result + "\n") << c.value << " / " << c.find;
  }
}

TEST_F(SubstitutionTest, KeepsTheLineAroundTheValue) {
  // Section and key are found despite different case, while the indent, quotes, trailing blanks
  // and CRLF must survive. The "old" under next belongs to another key and stays.
  WriteBytes(path, "[S]\r\n  Texture = \"Acme old\"  \r\nnext=old\r\n");
  ASSERT_EQ(Replace("s", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path), "[S]\r\n  Texture = \"Acme new\"  \r\nnext=old\r\n");
}

TEST_F(SubstitutionTest, EditsLongValuesWhole) {
  // The match sits 3000 characters into a 6003-character value, so a cut at either end would show.
  const std::string value = std::string(3000, 'a') + "old" + std::string(3000, 'b');
  WriteBytes(path, "[s]\nk=" + value + "\n");
  ASSERT_EQ(Replace("s", "k", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path), "[s]\nk=" + std::string(3000, 'a') + "new" + std::string(3000, 'b') + "\n");
}

TEST_F(SubstitutionTest, EmptyOrMissingValueWritesNothingAndLeavesReadOnly) {
  const std::string before = "[s]\nempty=\n";
  // Unlike a search text that isn't found, an empty or missing value returns 0.
  for (const char* key : {"empty", "missing"}) {
    WriteBytes(path, before);
    MakeReadOnly(path);
    EXPECT_EQ(Replace("s", key, "a", "b"), 0) << key;
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(IsReadOnly(path)) << key << ": a call that writes nothing changes nothing";
  }
  EXPECT_EQ(Replace("missing-section", "k", "a", "b"), 0);
}

TEST_F(SubstitutionTest, RefusesUnsafeOrMissingArguments) {
  const std::string before = "[s]\nk=abc\n";
  WriteBytes(path, before);
  // Written as it stands, this text would add a section and a key to the file.
  EXPECT_EQ(Replace("s", "k", "b", "x\n[evil]\nk2=1"), 0) << "a line break in the replacement";
  EXPECT_EQ(Replace("s", "k", "b", "x\r"), 0);
  EXPECT_EQ(Replace(nullptr, "k", "b", "x"), 0);
  EXPECT_EQ(Replace("s", nullptr, "b", "x"), 0);
  EXPECT_EQ(Replace("s", "k", nullptr, "x"), 0);
  EXPECT_EQ(Replace("s", "k", "b", nullptr), 0);
  EXPECT_EQ(lib->ReplaceIniItem(nullptr, "s", "k", "b", "x"), 0);
  EXPECT_EQ(lib->ReplaceIniItem(dir.File("missing.cfg").c_str(), "s", "k", "b", "x"), 0);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "s", "k", "b", "x\ny"), 0);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), nullptr, "k", "b", "x"), 0);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(dir.File("missing.cfg").c_str(), "s", "k", "b", "x"), 0);
  // One comparison covers all the calls above, since none of them may edit.
  EXPECT_EQ(ReadBytes(path), before);
  // Also proves that the calls on missing.cfg didn't create it.
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n");
}

TEST_F(SubstitutionTest, NamesWithBlanksAsTheReadsTakeThem) {
  const std::string before = "[fltsim.0]\nk=abc\n";
  WriteBytes(path, before);
  // A value is read under the trimmed name; a write refuses a name with
  // blanks, but a call that changes nothing has nothing to refuse.
  EXPECT_EQ(Replace(" fltsim.0", "k", "zzz", "x"), 1);
  // The text is found, but replacing "b" with "b" gives the same value, so there is nothing to
  // write.
  EXPECT_EQ(Replace("fltsim.0 ", "k", "b", "b"), 1);
  EXPECT_EQ(Replace(" fltsim.0", "k", "b", "x"), 0);
  // Whether a section has content is asked under the name as given, which
  // no section's trimmed name matches: the walk ends before it starts.
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), " fltsim", "k", "b", "x"), 1);
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SubstitutionTest, FamilyWalkStopsAtTheFirstMissingOrEmptySection) {
  WriteBytes(path,
             "[fltsim.0]\ntexture=old\n[fltsim.1]\nsim=x\n[FLTSIM.2]\ntexture=old\n"
             "[fltsim.4]\ntexture=old\n");
  ASSERT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path),
            "[fltsim.0]\ntexture=new\n[fltsim.1]\nsim=x\n[FLTSIM.2]\ntexture=new\n"
            "[fltsim.4]\ntexture=old\n")
      << "fltsim.1 has no texture and is skipped; fltsim.3 is missing, so fltsim.4 is not reached";

  // A section holding just a comment counts as empty, so the walk ends at index 0 and never
  // reaches fltsim.1, although that comes first in the file.
  const std::string no_zero = "[fltsim.1]\ntexture=old\n[fltsim.0]\n; empty\n";
  WriteBytes(path, no_zero);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path), no_zero);
}

TEST_F(SubstitutionTest, FamilyWalkHasNoUpperBound) {
  std::string file;
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    file += "[fltsim." + std::to_string(i) + "]\ntexture=old\n";
    expected += "[fltsim." + std::to_string(i) + "]\ntexture=new\n";
  }
  WriteBytes(path, file);
  ASSERT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "texture", "old", "new"), 1);
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(SubstitutionTest, FamilyWhoseNamesOutgrowTheLimitFailsAndEditsNothing) {
  // prefix.0 to prefix.9 fit in 127 characters, prefix.10 does not.
  const std::string prefix(125, 'p');
  std::string file;
  for (int i = 0; i <= 10; ++i) file += "[" + prefix + "." + std::to_string(i) + "]\nk=old\n";
  WriteBytes(path, file);
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), prefix.c_str(), "k", "old", "new"), 0);
  // Sections 0 to 9 could have been edited, yet they stay too: the family changes as a whole or
  // not at all.
  EXPECT_EQ(ReadBytes(path), file);
}

}  // namespace
}  // namespace fltsim::testing
