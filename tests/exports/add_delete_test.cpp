// AddFltSimEntry and DeleteFltSimEntry: by title, through the cache, and
// nothing changed when a call fails.
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_access.h"
#include "support/fltsim_library.h"
#include "support/raw_sections.h"

namespace fltsim::testing {
namespace {

// These tests call the exported add and delete functions through the loaded library and compare
// the return value, the bytes of the file and the cache that the library keeps between calls. The
// cache cannot be read directly, so tests save it into another file and take the returned count as
// the number of cached entries. Reloading the library gives a test a fresh start. Titles and Find
// read the file with the test's own section splitter, so a reading mistake in the library cannot
// hide a writing mistake.
class AddDeleteTest : public ExportTest {
 protected:
  std::string path = dir.File("aircraft.cfg");

  std::vector<std::string> Titles(const std::string& file) {
    std::vector<std::string> titles;
    // Titles come out in file order, with sections such as [General] left out, so comparing the
    // list checks order as well as content.
    for (const RawSection& s : SplitSections(ReadBytes(file))) {
      if (IsVariationSectionName(s.name)) titles.push_back(ValueOf(s, "title"));
    }
    return titles;
  }
  std::vector<std::string> Titles() { return Titles(path); }

  // The result points into the caller's vector, so that vector must outlive it; passing a
  // temporary would leave the pointer dangling. The first match wins, and null means no variation
  // has the title.
  const RawSection* Find(const std::vector<RawSection>& sections, const std::string& title) {
    for (const RawSection& s : sections) {
      if (IsVariationSectionName(s.name) && ValueOf(s, "title") == title) return &s;
    }
    return nullptr;
  }
};

TEST_F(AddDeleteTest, ReplacingATitleKeepsItsPlaceAndItsOtherLines) {
  WriteBytes(path,
             "[fltsim.0]\ntitle=B\nsim=old\natc_heavy=1\nvisual_damage = 0 ; note\n\n"
             "[fltsim.1]\ntitle=A\n\n[fltsim.2]\ntitle=C\n");
  FltSimEntry b = SampleEntry("B");
  ASSERT_EQ(lib->Add(path, b), 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "A", "C"})) << "B was, and stays, fltsim.0";
  std::vector<RawSection> sections = SplitSections(ReadBytes(path));
  const RawSection* replaced = Find(sections, "B");
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(ValueOf(*replaced, "sim"), "B sim");
  EXPECT_EQ(ValueOf(*replaced, "version"), "2");
  // The keys the record does not hold follow the layout, byte for byte.
  std::vector<std::string> tail(replaced->lines.end() - 3, replaced->lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"atc_heavy=1", "visual_damage = 0 ; note", ""}));
}

TEST_F(AddDeleteTest, TitlesMatchByteForByte) {
  WriteBytes(path, "[fltsim.0]\ntitle=Acme\n");
  ASSERT_EQ(lib->Add(path, SampleEntry("ACME")), 1);
  // A match that ignored case would have replaced Acme and left a single title.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Acme", "ACME"}));
}

TEST_F(AddDeleteTest, NullValuesTakeTheirStatedDefaultsOrFail) {
  WriteBytes(path, "");
  const char* p = path.c_str();
  // The lambda takes model before sim, but the library takes sim before model. The two fixed nulls
  // after model are panel and sound.
  auto add = [&](const char* title, const char* model, const char* sim, const char* version) {
    return lib->AddFltSimEntry(p, title, sim, model, nullptr, nullptr, "tex", "", "", "", "", "",
                               "", "", "", "", "", "", "", "", "", "", "", "", version);
  };
  EXPECT_EQ(add(nullptr, "m", "s", "1"), 0) << "a null title";
  EXPECT_EQ(add("T", "m", nullptr, "1"), 0) << "sim must not be null";
  // Both refused calls must leave the file empty, without even a section header.
  EXPECT_EQ(ReadBytes(path), "");
  ASSERT_EQ(add("T", nullptr, "s", nullptr), 1);
  FltSimEntry entry;
  // The first titled entry added to an empty file is found in fltsim.1, while the all-empty entry
  // of the next test is found in fltsim.0.
  ASSERT_EQ(lib->LoadFltSimEntry(p, "fltsim.1", &entry), 1);
  EXPECT_EQ(entry.version, "1");
  std::string text = ReadBytes(path);
  EXPECT_NE(text.find("model=\r\npanel=\r\nsound=\r\n"), std::string::npos)
      << "null model, panel and sound are written empty";
  EXPECT_EQ(lib->DeleteFltSimEntry(p, nullptr), 0);
}

TEST_F(AddDeleteTest, AVariationWhoseValuesAreAllEmptyReadsBackSo) {
  // Every key line of its section ends at its "=", the layout's comment
  // lines among them: no value may take in the line after it.
  WriteBytes(path, "");
  ASSERT_EQ(lib->Add(path, FltSimEntry{}), 1);
  // After a reload the values below have to come from the file, not from the entry the add left in
  // memory.
  ReloadLibrary();
  // The record starts with non-empty values, such as the sim "kept sim", so a field that the load
  // failed to set would show up.
  FltSimEntry entry = SampleEntry("kept");
  ASSERT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &entry), 1);
  EXPECT_EQ(entry.title, "");
  EXPECT_EQ(entry.sim, "");
  // An empty model reads back as a single space, unlike the other empty fields checked here.
  EXPECT_EQ(entry.model, " ");
  EXPECT_EQ(entry.description, "");
  EXPECT_EQ(entry.engine_variant, "");
  EXPECT_EQ(entry.version, "1");
  std::string text = ReadBytes(path);
  EXPECT_NE(text.find("\r\n// Korven Added Variables\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n// END Korven Added Variables\r\n"), std::string::npos) << text;
}

TEST_F(AddDeleteTest, RefusesALineBreakInAnyField) {
  const std::string before = "[fltsim.0]\ntitle=A\n";
  WriteBytes(path, before);
  // LF, CR and CRLF each count as a break. Written as given, the first value would start a section
  // of its own and the other two an extra key.
  for (const std::string bad : {"x\n[evil]", "x\rkey=1", "x\r\nkey=1"}) {
    FltSimEntry e = SampleEntry("B");
    e.description = bad;
    EXPECT_EQ(lib->Add(path, e), 0);
    // The second attempt puts the break in the title, so both a plain field and the key of the
    // entry are covered.
    e = SampleEntry(bad);
    EXPECT_EQ(lib->Add(path, e), 0);
  }
  EXPECT_EQ(ReadBytes(path), before);
  // This delete fails, but it loads the file's own entry A into the cache, which the count of 1
  // below relies on. A count of 2 would mean that a refused add had left its entry behind.
  ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), "nothing"), 0);
  EXPECT_EQ(lib->SaveAllFltSimEntries(dir.File("none.cfg").c_str()), 0);
  WriteBytes(dir.File("out.cfg"), "");
  EXPECT_EQ(lib->SaveAllFltSimEntries(dir.File("out.cfg").c_str()), 1) << "only A is cached";
}

TEST_F(AddDeleteTest, DeletingTheOnlyVariationLeavesNoVariationSection) {
  WriteBytes(path, "[General]\nx=1\n\n[fltsim.0]\ntitle=A\n");
  ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), "A"), 1);
  // The blank line before the deleted header belongs to [General], so it stays.
  EXPECT_EQ(ReadBytes(path), "[General]\nx=1\n\n");
}

TEST_F(AddDeleteTest, DeletingAnUncachedTitleFailsButFillsTheCache) {
  const std::string before = "[fltsim.0]\ntitle=A\n";
  WriteBytes(path, before);
  EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), "B"), 0);
  EXPECT_EQ(ReadBytes(path), before);
  // A failed load must not empty the cache: the save below still finds A.
  EXPECT_EQ(lib->LoadAllFltSimEntries(dir.File("missing.cfg").c_str()), 0);
  std::string other = dir.File("other.cfg");
  WriteBytes(other, "");
  EXPECT_EQ(lib->SaveAllFltSimEntries(other.c_str()), 1) << "A was loaded by the delete";
}

// A host that keeps the library loaded may edit several aircraft, and other
// programs may change a file between two calls: an add or a delete always
// works on what the target file holds.
TEST_F(AddDeleteTest, AddAndDeleteWorkOnTheTargetFilesOwnVariations) {
  std::string second = dir.File("second.cfg");
  const std::string first_file = "[fltsim.0]\ntitle=A\n[fltsim.1]\ntitle=B\n";
  const std::string second_file = "[fltsim.0]\ntitle=Own\n\n[General]\nx=1\n";
  // Both orders run, so entries leaking from either file into the other would be caught.
  for (bool first_then_second : {true, false}) {
    ReloadLibrary();
    WriteBytes(path, first_file);
    WriteBytes(second, second_file);
    const std::string& one = first_then_second ? path : second;
    const std::string& other = first_then_second ? second : path;
    ASSERT_EQ(lib->Add(one, SampleEntry("New")), 1);
    ASSERT_EQ(lib->Add(other, SampleEntry("New")), 1);
    EXPECT_EQ(Titles(path), (std::vector<std::string>{"A", "B", "New"}));
    EXPECT_EQ(Titles(second), (std::vector<std::string>{"Own", "New"}));
  }
  // The cache now holds A, B and New from the first file. The delete on the second file must go by
  // that file's titles and fail, although A is cached.
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 3);
  ASSERT_EQ(lib->DeleteFltSimEntry(second.c_str(), "A"), 0) << "A is not the second file's";
  EXPECT_EQ(Titles(second), (std::vector<std::string>{"Own", "New"}));
}

TEST_F(AddDeleteTest, AChangeByAnotherProgramBetweenCallsIsKept) {
  WriteBytes(path, "[fltsim.0]\ntitle=A\n");
  ASSERT_EQ(lib->Add(path, SampleEntry("B")), 1);
  // Another program adds a variation and edits one: same size, same second.
  std::string edited = ReadBytes(path);
  // The replacement has the same 7 characters, so the size of this part does not give the edit
  // away.
  edited.replace(edited.find("title=B"), 7, "title=b");
  WriteBytes(path, edited + "\n[fltsim.2]\ntitle=C\n");
  ASSERT_EQ(lib->Add(path, SampleEntry("D")), 1);
  // The rewrite puts b last because titles sort by byte value: 'b' is 0x62, after 'D' at 0x44. The
  // add must pick up both C and the changed b instead of writing back its cached B.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C", "D", "b"}));
  WriteBytes(path, ReadBytes(path) + "[fltsim.4]\ntitle=E\n");
  ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), "A"), 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"C", "D", "E", "b"}));
}

TEST_F(AddDeleteTest, OneFilesEntriesStillSaveIntoAnotherOnPurpose) {
  WriteBytes(path, "[fltsim.0]\ntitle=A\n[fltsim.1]\ntitle=B\n");
  std::string second = dir.File("second.cfg");
  WriteBytes(second, "[General]\nx=1\n");
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 2);
  // Saving writes the cached entries into whichever file is named and returns how many there were,
  // whereas an add or a delete first goes by the target file's own variations.
  ASSERT_EQ(lib->SaveAllFltSimEntries(second.c_str()), 2);
  EXPECT_EQ(Titles(second), (std::vector<std::string>{"A", "B"}));
  // Saved there, the cache stands for the second file.
  ASSERT_EQ(lib->Add(second, SampleEntry("C")), 1);
  EXPECT_EQ(Titles(second), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(AddDeleteTest, DeleteAllThenAddOnOneFileBringsEveryCachedEntryBack) {
  WriteBytes(path, "[General]\nx=1\n\n[fltsim.0]\ntitle=A\n[fltsim.1]\ntitle=B\n");
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 2);
  // The sections leave the file but the entries stay cached. The next add still takes the cache as
  // standing for this file, so A and B return along with C; the library's own delete is not
  // treated like a change from outside.
  ASSERT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 1);
  EXPECT_EQ(Titles(), std::vector<std::string>{});
  ASSERT_EQ(lib->Add(path, SampleEntry("C")), 1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "B", "C"}));
}

// The cache holds one entry per title, so a rewrite of a file whose
// sections share a title would drop one of them.
TEST_F(AddDeleteTest, FileWithSharedTitlesIsRefusedUnchanged) {
  // The second title loses its outer blanks and then its quotes, so both sections read as Jet.
  const std::string before =
      "[fltsim.0]\ntitle=Jet\nmodel=\n\n[fltsim.1]\ntitle= \"Jet\" \nmodel=ai\n";
  WriteBytes(path, before);
  // The read-only attribute shows whether a refused call cleared it before finding the shared
  // titles.
  MakeReadOnly(path);
  uint32_t read_only = AccessBits(path);
  EXPECT_EQ(lib->Add(path, SampleEntry("New")), 0);
  EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), "Jet"), 0);
  EXPECT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 0);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(AccessBits(path), read_only) << "a refused call leaves the file as it was";
  // Two sections give a count of 1, because the second Jet shares its cache entry with the first.
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 1) << "loading still works";
  EXPECT_EQ(lib->DeleteAllFltSimEntries(path.c_str()), 0) << "also after loading it";
  // Replacing a value in one named section rewrites no other variation, so shared titles do not
  // stand in its way.
  EXPECT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.1", "model", "ai", "ai2"), 1);
}

// Reading trims blanks and one pair of quotes: a title stored with them
// would read back as another title, beside it.
TEST_F(AddDeleteTest, TitlesThatWouldNotReadBackAsGivenAreRefused) {
  const std::string before = "[fltsim.0]\ntitle=Livery\n";
  // Each of these changes when read: " Livery" loses its blank, the quoted forms lose their
  // quotes, and the last two become empty.
  for (const char* title : {" Livery", "Livery ", "\tLivery", "\"Livery\"", "'Livery'", " ", "\"\""}) {
    WriteBytes(path, before);
    EXPECT_EQ(lib->Add(path, SampleEntry(title)), 0) << title;
    EXPECT_EQ(ReadBytes(path), before) << title;
  }
  // These keep their form: a lone quote, quotes inside the text and a mismatched pair are not
  // stripped, and an empty title has nothing to lose.
  for (const char* title : {"\"Livery", "Li \"very\"", "'Livery\"", "", "Li very"}) {
    ReloadLibrary();
    WriteBytes(path, before);
    EXPECT_EQ(lib->Add(path, SampleEntry(title)), 1) << title;
    EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), title), 1) << title << " reads back as given";
  }
}

TEST_F(AddDeleteTest, MissingFileFailsAndLeavesTheCacheAsItWas) {
  std::string missing = dir.File("missing.cfg");
  EXPECT_EQ(lib->Add(missing, SampleEntry("A")), 0);
  EXPECT_EQ(lib->DeleteFltSimEntry(missing.c_str(), "A"), 0);
  // Neither call may create the missing file.
  EXPECT_EQ(dir.Listing(), "");
  WriteBytes(path, "");
  EXPECT_EQ(lib->SaveAllFltSimEntries(path.c_str()), 0) << "nothing was cached";
}

TEST_F(AddDeleteTest, ReadOnlyFileIsWritableAfterAnAddAndReadOnlyAfterARefusal) {
  WriteBytes(path, "");
  MakeReadOnly(path);
  ASSERT_EQ(lib->Add(path, SampleEntry("A")), 1);
  EXPECT_EQ(AccessBits(path), kClearedAccess);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"A"}));
  MakeReadOnly(path);
  uint32_t read_only = AccessBits(path);
  // The title is not in the file, so nothing is written and the attribute set again above must
  // survive.
  EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), "not there"), 0);
  EXPECT_EQ(AccessBits(path), read_only);
}

// A file size limit makes the write of the new file fail part-way. Windows
// has no such limit, so there this fault is not injected.
#if !defined(_WIN32)
class FailedWriteTest : public AddDeleteTest {
 protected:
  void SetUp() override {
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error that the library can report.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
  }
  void TearDown() override { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  void LimitFileSize(rlim_t bytes) {
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again without privileges.
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit saved_{};
};

TEST_F(FailedWriteTest, LeavesTheFileAndTheCacheAsTheyWere) {
  std::string before;
  // The twenty sections come to 440 bytes, so the limit below is 540. The replacement alone adds
  // 199 bytes to the first title, which makes 639 and passes it.
  for (int i = 0; i < 20; ++i) {
    before += "[fltsim." + std::to_string(i) + "]\ntitle=T" + std::to_string(i) + "\n\n";
  }
  WriteBytes(path, before);
  LimitFileSize(before.size() + 100);

  EXPECT_EQ(lib->Add(path, SampleEntry("New")), 0);
  EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), "T3"), 0);
  EXPECT_EQ(lib->ReplaceIniItem(path.c_str(), "fltsim.0", "title", "T", std::string(200, 'x').c_str()), 0);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Listing(), "aircraft.cfg\n") << "no temporary file is left";

  // The limit has to be lifted before the next files are written. The framework calls this again
  // after the test, which only sets the same saved limit once more.
  TearDown();
  std::string other = dir.File("other.cfg");
  WriteBytes(other, "");
  EXPECT_EQ(lib->SaveAllFltSimEntries(other.c_str()), 0) << "the failed add left no entry cached";
  ASSERT_EQ(lib->LoadAllFltSimEntries(path.c_str()), 20);
  // Loading and saving all twenty entries shows that the library still works after the failed
  // writes.
  ASSERT_EQ(lib->SaveAllFltSimEntries(other.c_str()), 20);
}
#endif  // !_WIN32

}  // namespace
}  // namespace fltsim::testing
