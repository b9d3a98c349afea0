// UTF-16 files: the library edits 8-bit text only, and a line it wrote into
// UTF-16 text would leave a file that no longer decodes. Every export
// refuses such a file and leaves it as it was; reading finds nothing.
#include <gtest/gtest.h>

#include <string>

#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

const std::string kVariations =
    "[fltsim.0]\r\ntitle=Alpha\r\nsim=Plane\r\ntexture=A\r\n\r\n[fltsim.1]\r\ntitle=Bravo\r\n"
    "sim=Plane\r\ntexture=B\r\n";

// `text` (ASCII) as UTF-16: each byte with a NUL after it (little-endian) or
// before it (big-endian).
std::string Utf16(const std::string& text, bool big_endian) {
  std::string wide;
  for (char c : text) {
    if (big_endian) wide += '\0';
    wide += c;
    if (!big_endian) wide += '\0';
  }
  return wide;
}

struct Utf16Case {
  const char* what;
  std::string bytes;
};

using Utf16FileTest = ExportTest;

TEST_F(Utf16FileTest, EveryExportRefusesAndTheFileStaysAsItWas) {
  const Utf16Case cases[] = {
      {"little-endian with a byte-order mark", "\xFF\xFE" + Utf16(kVariations, false)},
      {"big-endian with a byte-order mark", "\xFE\xFF" + Utf16(kVariations, true)},
      {"little-endian without a mark", Utf16(kVariations, false)},
  };
  std::string plain = dir.File("plain.cfg");
  WriteBytes(plain, kVariations);
  std::string path = dir.File("aircraft.cfg");
  const char* p = path.c_str();
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReloadLibrary();
    // A cache filled from another file: saving or adding would have
    // something to write.
    ASSERT_EQ(lib->LoadAllFltSimEntries(plain.c_str()), 2);
    WriteBytes(path, c.bytes);

    FltSimEntry entry;
    entry.title = "kept";
    EXPECT_EQ(lib->LoadFltSimEntry(p, "fltsim.0", &entry), 0);
    EXPECT_EQ(entry.title, "kept") << "a refused load leaves the record as it was";
    EXPECT_EQ(lib->LoadAllFltSimEntries(p), 0);
    EXPECT_EQ(lib->Add(path, SampleEntry("Charlie")), 0);
    EXPECT_EQ(lib->DeleteFltSimEntry(p, "Alpha"), 0);
    EXPECT_EQ(lib->DeleteAllFltSimEntries(p), 0);
    EXPECT_EQ(lib->SaveAllFltSimEntries(p), 0);
    EXPECT_EQ(lib->ReplaceIniItem(p, "fltsim.0", "texture", "A", "Z"), 0);
    EXPECT_EQ(lib->ReplaceIniItemInAllSections(p, "fltsim", "texture", "A", "Z"), 0);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\nplain.cfg\n") << "no temporary file is left";
}

}  // namespace
}  // namespace fltsim::testing
