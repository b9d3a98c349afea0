// The library as a host loads it, and LoadFltSimEntry.
#include <gtest/gtest.h>

#include <string>

#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

using LoadEntryTest = ExportTest;

TEST_F(LoadEntryTest, ExportsAllEightNames) {
  // The loop uses EXPECT and not ASSERT, so one run names every export that is missing.
  for (const char* name : {"AddFltSimEntry", "DeleteAllFltSimEntries", "DeleteFltSimEntry",
                           "LoadAllFltSimEntries", "LoadFltSimEntry", "ReplaceIniItem",
                           "ReplaceIniItemInAllSections", "SaveAllFltSimEntries"}) {
    EXPECT_NE(lib->Symbol(name), nullptr) << name;
  }
}

TEST_F(LoadEntryTest, MissingKeysTakeTheirDefaults) {
  std::string path = dir.File("aircraft.cfg");
  // One line for each way of reading a key: plain, empty, quoted with blanks around the equals
  // sign, and a key the record has no field for. The remaining fields have no line at all.
  WriteBytes(path, "[fltsim.3]\ntitle=Acme\nmodel=\nui_variation = \"Blue\"\nextra=1\n");
  FltSimEntry entry;
  entry.texture = "stale";
  // The file says fltsim.3 and the call asks for FltSim.3, so section names must match in any
  // letter case.
  ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "FltSim.3", &entry), 1);
  EXPECT_EQ(entry.title, "Acme");
  EXPECT_EQ(entry.model, " ") << "an empty model reads as one blank";
  EXPECT_EQ(entry.panel, " ");
  EXPECT_EQ(entry.sound, " ");
  EXPECT_EQ(entry.texture, "") << "every field is replaced";
  EXPECT_EQ(entry.ui_variation, "Blue");
  EXPECT_EQ(entry.version, "1");
}

TEST_F(LoadEntryTest, KeepsLongValuesWhole) {
  std::string path = dir.File("aircraft.cfg");
  // 5,000 characters are more than a read buffer of 1,024 or 4,096 bytes holds, so a reader that
  // stops at either size cuts the value.
  const std::string description(5000, 'd');
  WriteBytes(path, "[fltsim.0]\r\ntitle=T\r\ndescription=" + description + "\r\n");
  FltSimEntry entry;
  ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &entry), 1);
  EXPECT_EQ(entry.description, description);
}

TEST_F(LoadEntryTest, MissingFileOrSectionGivesDefaults) {
  FltSimEntry entry;
  // The result is 1 although there is no file, so a caller cannot use it to learn whether a
  // variation exists.
  ASSERT_EQ(lib->LoadFltSimEntry(dir.File("missing.cfg").c_str(), "fltsim.0", &entry), 1);
  EXPECT_EQ(entry.model, " ");
  EXPECT_EQ(entry.version, "1");
  EXPECT_EQ(dir.Listing(), "") << "nothing is created";
}

TEST_F(LoadEntryTest, NullArgumentsFailAndTouchNothing) {
  std::string path = dir.File("aircraft.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=T\n");
  FltSimEntry entry;
  entry.title = "kept";
  // Each call has one null argument. The arguments must be checked before the record is reset to
  // defaults, or the title "kept" would be lost.
  EXPECT_EQ(lib->LoadFltSimEntry(nullptr, "fltsim.0", &entry), 0);
  EXPECT_EQ(lib->LoadFltSimEntry(path.c_str(), nullptr, &entry), 0);
  EXPECT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", nullptr), 0);
  EXPECT_EQ(entry.title, "kept");
}

}  // namespace
}  // namespace fltsim::testing
