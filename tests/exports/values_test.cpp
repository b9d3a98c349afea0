// What the calls mean for the values a file holds, whatever its layout
// becomes. Layout-exact tests elsewhere check the bytes too; these hold for
// every profile implementation, including one that lets the system re-lay the
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fltsim_library.h"
#include "support/raw_sections.h"

namespace fltsim::testing {
namespace {

// Fixture for tests that split the written file into sections and compare values, so they do not
// depend on blank lines or spacing.
class ValuesTest : public ExportTest {
 protected:
  std::string path = dir.File("aircraft.cfg");

  // Returns the first section whose name matches exactly, letter case included, or null if there
  // is none. The pointer goes into `sections`, so it is valid only while that vector lives and is
  // not changed; never pass a temporary.
  const RawSection* Section(const std::vector<RawSection>& sections, const std::string& name) {
    for (const RawSection& s : sections) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
};

TEST_F(ValuesTest, SubstitutionRewritesTheValue) {
  struct Case {
    std::string value, find, replacement, result;
  };
  // With "old" between them these make 6,003 bytes, more than a buffer of 1,024 or 4,096 bytes
  // takes in one read.
  const std::string long_a(3000, 'a'), long_b(3000, 'b');
  const Case cases[] = {
      {"abcabc", "b", "xb", "axbcaxbc"},
      {"aaa", "aa", "b", "ba"},
      {"texture.old", "old", "", "texture."},
      {long_a + "old" + long_b, "old", "new", long_a + "new" + long_b},
  };
  for (const Case& c : cases) {
    WriteBytes(path, "[fltsim.0]\r\ntitle=T\r\ntexture=" + c.value + "\r\n");
    EXPECT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "texture", c.find.c_str(),
                                  c.replacement.c_str()),
              1);
    FltSimEntry entry;
    ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &entry), 1);
    EXPECT_EQ(entry.texture, c.result) << c.find << " -> " << c.replacement;
  }
}

TEST_F(ValuesTest, QuotedValuesAroundEveryReadBufferEdgeReadWhole) {
  // The win32 implementation reads through a buffer that grows from 1,024
  // bytes by fours; the system strips the closing quote after it cuts.
  for (size_t size : {1021u, 1022u, 1023u, 1024u, 1025u, 4094u, 4095u, 4096u, 4097u}) {
    const std::string value(size, 'v');
    WriteBytes(path, "[fltsim.0]\r\ntitle=T\r\ntexture=\"" + value + "\"\r\n");
    FltSimEntry entry;
    ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &entry), 1);
    EXPECT_EQ(entry.texture.size(), size);
    EXPECT_TRUE(entry.texture == value) << size;  // (not printed: thousands of bytes)
  }
}

TEST_F(ValuesTest, ASubstitutionTheSystemCannotWriteIsRefusedWithTheFileUntouched) {
  // The system's profile functions take values below 32,767 bytes; the
  // engine has no limit.
  for (size_t size : {32766u, 32767u, 40000u}) {
    // The value is size - 1 letters and one "-", exactly `size` bytes. Replacing "-" with "b"
    // keeps that length, so the size of the value alone decides whether the write is accepted.
    const std::string file = "[fltsim.0]\r\ntitle=T\r\ntexture=" + std::string(size - 1, 'a') +
                             "-\r\n";
    WriteBytes(path, file);
    // For the system's functions 32,766 is the last size that can be written, and 32,767 is
    // already refused. The builtin engine must accept all three sizes.
    const bool writable = LibraryProfile() == ProfileKind::kBuiltin || size < 32767;
    EXPECT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "texture", "-", "b"),
              writable ? 1 : 0)
        << size;
    FltSimEntry entry;
    ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &entry), 1);
    // Only writing has the limit: a refused value must still read back whole, with its "-" in
    // place.
    EXPECT_EQ(entry.texture.size(), size) << size;
    EXPECT_TRUE(entry.texture == std::string(size - 1, 'a') + (writable ? "b" : "-")) << size;
    if (!writable) {
      EXPECT_TRUE(ReadBytes(path) == file) << size;
    }
  }
}

TEST_F(ValuesTest, FamilyWalkEditsEverySectionUpToTheFirstMissingOne) {
  WriteBytes(path,
             "[fltsim.0]\r\ntexture=old\r\n[fltsim.1]\r\nsim=x\r\n[fltsim.2]\r\ntexture=old\r\n"
             "[fltsim.4]\r\ntexture=old\r\n");
  EXPECT_EQ(lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "texture", "old", "new"), 1);
  std::vector<RawSection> sections = SplitSections(ReadBytes(path));
  // The empty string for fltsim.1 stands for a key that is absent there. fltsim.4 keeps "old"
  // because the walk ends at the missing fltsim.3.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"fltsim.0", "new"}, {"fltsim.1", ""}, {"fltsim.2", "new"}, {"fltsim.4", "old"}};
  for (const auto& [name, texture] : expected) {
    const RawSection* s = Section(sections, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(ValueOf(*s, "texture"), texture) << name;
  }
}

TEST_F(ValuesTest, ReplacingAVariationKeepsTheKeysTheRecordDoesNotHold) {
  // The added entry has the title of an existing variation, so it replaces that one. The record
  // has no field for atc_heavy, so that key can survive only if it is carried over from the old
  // section.
  WriteBytes(path, "[fltsim.0]\r\ntitle=B\r\nsim=old\r\natc_heavy=1\r\n\r\n[fltsim.1]\r\ntitle=A\r\n");
  ASSERT_EQ(lib->Add(path, SampleEntry("B")), 1);
  std::vector<RawSection> sections = SplitSections(ReadBytes(path));
  const RawSection* b = nullptr;
  // B is looked up by its title, because a rewrite may give a variation another number.
  for (const RawSection& s : sections) {
    if (IsVariationSectionName(s.name) && ValueOf(s, "title") == "B") b = &s;
  }
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ValueOf(*b, "sim"), "B sim");
  EXPECT_EQ(ValueOf(*b, "atc_heavy"), "1");
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 2);
}

TEST_F(ValuesTest, DeletingTheOnlyVariationLeavesTheOtherSections) {
  WriteBytes(path, "[General]\r\nx=1\r\n\r\n[fltsim.0]\r\ntitle=A\r\n");
  ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), "A"), 1);
  std::vector<RawSection> sections = SplitSections(ReadBytes(path));
  // ASSERT stops the test here if the count is wrong, so the index below is never out of range.
  ASSERT_EQ(sections.size(), 1u) << ReadBytes(path);
  EXPECT_EQ(sections[0].name, "General");
  EXPECT_EQ(ValueOf(sections[0], "x"), "1");
}

}  // namespace
}  // namespace fltsim::testing
