// DeleteAllFltSimEntries and SaveAllFltSimEntries: what is removed, the
// written layout and the numbering.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_access.h"
#include "support/fltsim_library.h"
#include "support/raw_sections.h"

namespace fltsim::testing {
namespace {

// Fixture for tests of the written file. `AddAll` builds a file through the library, and
// `Variations` reads the raw bytes back without it, so a mistake in the library's own reader
// cannot hide one in its writer.
class WriteEntriesTest : public ExportTest {
 protected:
  std::string path = dir.File("aircraft.cfg");

  // Adds entries to an empty file; titles and ui_variation given.
  void AddAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    // This empties the file but not the library's cache. A test that calls this more than once has
    // to reload the library before each call, or earlier titles would be written again.
    WriteBytes(path, "");
    for (const auto& [title, variation] : entries) {
      FltSimEntry e = SampleEntry(title);
      e.ui_variation = variation;
      // A failing ASSERT leaves only this helper, not the test that called it, so the caller goes
      // on with an incomplete file.
      ASSERT_EQ(lib->Add(path, e), 1) << title;
    }
  }

  // Section name -> title, in file order.
  std::vector<std::pair<std::string, std::string>> Variations() {
    std::vector<std::pair<std::string, std::string>> found;
    for (const RawSection& s : SplitSections(ReadBytes(path))) {
      // Names such as fltsim.01 are not variation names and are left out. The order found is kept,
      // so comparing the list checks the order of the sections as well as their numbers.
      if (IsVariationSectionName(s.name)) found.emplace_back(s.name, ValueOf(s, "title"));
    }
    return found;
  }
};

TEST_F(WriteEntriesTest, WritesTheFixedLayoutWithValuesAsStored) {
  WriteBytes(path, "[General]\r\natc_type=X\r\n");
  FltSimEntry e = SampleEntry("Acme");
  // The two awkward values: an empty one must still be written as "texture=", not left out, and
  // blanks and quotes at the ends of a value must be written as they are, with no quotes added
  // around them.
  e.texture = "";
  e.description = " spaced \"quoted\" ";
  ASSERT_EQ(lib->Add(path, e), 1);
  const std::string expected =
      "[General]\r\natc_type=X\r\n\r\n[fltsim.0]\r\n"
      "title=Acme\r\nsim=Acme sim\r\nmodel=Acme model\r\npanel=Acme panel\r\n"
      "sound=Acme sound\r\ntexture=\r\nkb_checklists=Acme checklists\r\n"
      "kb_reference=Acme reference\r\natc_model=Acme atc_model\r\natc_id=Acme atc_id\r\n"
      "atc_airline=Acme airline\r\natc_flight_number=123\r\natc_type=Acme atc_type\r\n"
      "ui_manufacturer=Acme manufacturer\r\nui_type=Acme ui_type\r\n"
      "ui_variation=Acme variation\r\nui_typerole=Acme typerole\r\n"
      "ui_createdby=Acme createdby\r\natc_parking_types=GATE,RAMP\r\n"
      "description= spaced \"quoted\" \r\n"
      "// Korven Added Variables\r\n"
      "engine_variant=Acme engine\r\nsystem_variant=Acme system\r\nselcal_id=AB-CD\r\n"
      "version=2\r\n"
      "// END Korven Added Variables\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(WriteEntriesTest, NewSectionsUseTheFilesLineEnding) {
  // The file has LF endings only, so a single carriage return anywhere shows that the new section
  // did not follow it.
  WriteBytes(path, "[General]\natc_type=X\n");
  ASSERT_EQ(lib->Add(path, SampleEntry("A")), 1);
  std::string text = ReadBytes(path);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\n// END Korven Added Variables\n"), std::string::npos);
}

// The simulator reads fltsim.0, fltsim.1, ... up to the first missing
// number, so every rewrite numbers from 0 without a gap. Which variation is
// fltsim.0: the first marked default, else the file's own fltsim.0, else the
// first title.
TEST_F(WriteEntriesTest, NumbersFromZeroWithTheDefaultFirst) {
  // One edit of a file and the numbering it must give. `add` and `remove` are each skipped when
  // null, and `expected` lists section name and title in file order.
  struct NumberingCase {
    const char* what;
    const char* file;
    const char* add;            // a title added, or null
    const char* add_variation;  // its ui_variation
    const char* remove;         // a title deleted, or null
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // In the second row B is marked as default and takes 0 even from the file's own fltsim.0; A and
  // C follow by title. In the third nothing is marked, so C keeps 0 although A sorts before it. In
  // the last row A and B are both marked: A comes first by title and takes 0, and B and C follow
  // in title order.
  const NumberingCase cases[] = {
      {"no default: title order from 0", "", "B", "b", nullptr, {{"fltsim.0", "B"}}},
      {"marked default first", "[fltsim.0]\ntitle=A\n[fltsim.1]\ntitle=C\n", "B", "KORVEN",
       nullptr, {{"fltsim.0", "B"}, {"fltsim.1", "A"}, {"fltsim.2", "C"}}},
      {"the file's own fltsim.0 stays", "[fltsim.1]\ntitle=A\n[fltsim.0]\ntitle=C\n", "B", "b",
       nullptr, {{"fltsim.0", "C"}, {"fltsim.1", "A"}, {"fltsim.2", "B"}}},
      {"deleted fltsim.0: the first title",
       "[fltsim.0]\ntitle=C\n[fltsim.1]\ntitle=B\n[fltsim.2]\ntitle=A\n", nullptr, nullptr, "C",
       {{"fltsim.0", "A"}, {"fltsim.1", "B"}}},
      {"a gap is closed", "[fltsim.1]\ntitle=A\n[fltsim.5]\ntitle=B\n", "C", "c", nullptr,
       {{"fltsim.0", "A"}, {"fltsim.1", "B"}, {"fltsim.2", "C"}}},
      {"several defaults: the first takes 0, none is lost",
       "[fltsim.0]\ntitle=C\n[fltsim.1]\ntitle=B\nui_variation=korven\n", "A", "KORVEN", nullptr,
       {{"fltsim.0", "A"}, {"fltsim.1", "B"}, {"fltsim.2", "C"}}},
  };
  for (const NumberingCase& c : cases) {
    // Titles cached in one row would be written into the file of the next, so each row starts with
    // an empty cache.
    ReloadLibrary();
    WriteBytes(path, c.file);
    if (c.add != nullptr) {
      FltSimEntry e = SampleEntry(c.add);
      e.ui_variation = c.add_variation;
      ASSERT_EQ(lib->Add(path, e), 1) << c.what;
    }
    if (c.remove != nullptr) {
      ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), c.remove), 1) << c.what;
    }
    EXPECT_EQ(Variations(), c.expected) << c.what;
  }
}

TEST_F(WriteEntriesTest, DefaultMarkerIsExactlyTheWordInAnyAsciiCase) {
  const std::pair<std::string, bool> cases[] = {
      {"KORVEN", true},   {"korven", true},    {"KoRvEn", true},  {" KORVEN", false},
      {"KORVEN ", false}, {"KORVEN1", false},  {"KORVE", false},  {"", false},
  };
  for (const auto& [variation, is_default] : cases) {
    ReloadLibrary();
    // A sorts first and is also added first, so B can reach fltsim.0 only if its ui_variation is
    // taken as the default marker.
    AddAll({{"A", "a"}, {"B", variation}});
    // `at` throws if the list is empty, for example after a failed `AddAll`, so the test fails
    // there and does not read past the end.
    EXPECT_EQ(Variations().at(0),
              std::make_pair(std::string("fltsim.0"), std::string(is_default ? "B" : "A")))
        << variation;
  }
}

TEST_F(WriteEntriesTest, SeveralDefaultVariationsAreAllKept) {
  AddAll({{"A", "KORVEN"}, {"B", "korven"}, {"C", "c"}});
  EXPECT_EQ(Variations(), (std::vector<std::pair<std::string, std::string>>{
                              {"fltsim.0", "A"}, {"fltsim.1", "B"}, {"fltsim.2", "C"}}));
}

TEST_F(WriteEntriesTest, SaveWithAnEmptyCacheWritesNothingAndLeavesReadOnly) {
  const std::string before = "[fltsim.0]\ntitle=A\n";
  WriteBytes(path, before);
  MakeReadOnly(path);
  // The bits are noted after the file is made read-only, so the last check shows that a save with
  // nothing to write puts the attribute back.
  uint32_t read_only = AccessBits(path);
  EXPECT_EQ(lib->SaveAllFltSimEntries(path.c_str()), 0);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(AccessBits(path), read_only);
}

TEST_F(WriteEntriesTest, MoreThanNinetyNineEntriesReadBackWhole) {
  WriteBytes(path, "");
  std::string file;
  for (int i = 0; i < 120; ++i) {
    // Titles run from T1000 to T1119, all of one length, so that title order is also number order.
    // With T1 to T120, T10 would sort before T2 and the last section would not hold the last
    // title.
    file += "[fltsim." + std::to_string(i) + "]\ntitle=T" + std::to_string(1000 + i) + "\n";
  }
  WriteBytes(path, file);
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 120);
  // This removes the sections from the file but not the entries from the cache, so the save that
  // follows still has all 120 to write.
  ASSERT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 1);
  ASSERT_EQ(lib->SaveAllFltSimEntries(path.c_str()), 120);
  EXPECT_EQ(Variations().back(), std::make_pair(std::string("fltsim.119"), std::string("T1119")));
  // The cache still holds all 120 titles, so only a fresh library shows that they can be read from
  // the file.
  ReloadLibrary();
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 120);
}

TEST_F(WriteEntriesTest, DeleteAllRemovesOnlyNonEmptyVariationSections) {
  WriteBytes(path,
             "[General]\nx=1\n\n[fltsim.0]\ntitle=A\n\n[fltsim.5]\n\n[fltsim.150]\ntitle=B\n\n"
             "[fltsim.01]\ntitle=C\n\n[other.0]\ntitle=D\n");
  ASSERT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 1);
  EXPECT_EQ(ReadBytes(path), "[General]\nx=1\n\n[fltsim.5]\n\n[fltsim.01]\ntitle=C\n\n[other.0]\ntitle=D\n");
}

TEST_F(WriteEntriesTest, FileThatCannotBeOpenedFailsAndIsNotCreated) {
  std::string missing = dir.File("missing.cfg");
  EXPECT_EQ(lib->DeleteAllFltSimEntries(missing.c_str()), 0);
  EXPECT_EQ(lib->SaveAllFltSimEntries(missing.c_str()), 0);
  EXPECT_EQ(lib->DeleteAllFltSimEntries(nullptr), 0);
  EXPECT_EQ(lib->SaveAllFltSimEntries(nullptr), 0);
  // An empty listing shows that neither call created the file it could not open.
  EXPECT_EQ(dir.Listing(), "");
}

}  // namespace
}  // namespace fltsim::testing
