// Real aircraft.cfg files through the exports: loading reads every variation,
// and an add followed by a delete loses nothing of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fltsim_library.h"
#include "support/raw_sections.h"

namespace fltsim::testing {
namespace {

// The number of distinct titles among each file's variation sections.
const std::map<std::string, int32_t> kDistinctTitles = {
    {"01", 115}, {"02", 7}, {"03", 8}, {"04", 3}, {"05", 7}, {"06", 1}, {"07", 3},
    {"08", 11},  {"09", 3}, {"10", 1}, {"11", 1}, {"12", 2}, {"13", 7}, {"14", 1},
};

// Ties a key as spelled in the file to the record member that holds its value, so that one table
// serves both to sort lines and to compare records.
struct Field {
  const char* key;
  std::string FltSimEntry::*member;
};

// Keys must be in lower case, because IsFieldLine compares them with a lowered key. A key left out
// would count as one of a section's other lines, and its value would not be compared between
// records.
const Field kFields[] = {
    {"title", &FltSimEntry::title},
    {"sim", &FltSimEntry::sim},
    {"model", &FltSimEntry::model},
    {"panel", &FltSimEntry::panel},
    {"sound", &FltSimEntry::sound},
    {"texture", &FltSimEntry::texture},
    {"kb_checklists", &FltSimEntry::kb_checklists},
    {"kb_reference", &FltSimEntry::kb_reference},
    {"atc_model", &FltSimEntry::atc_model},
    {"atc_id", &FltSimEntry::atc_id},
    {"atc_airline", &FltSimEntry::atc_airline},
    {"atc_flight_number", &FltSimEntry::atc_flight_number},
    {"atc_type", &FltSimEntry::atc_type},
    {"ui_manufacturer", &FltSimEntry::ui_manufacturer},
    {"ui_type", &FltSimEntry::ui_type},
    {"ui_variation", &FltSimEntry::ui_variation},
    {"ui_typerole", &FltSimEntry::ui_typerole},
    {"ui_createdby", &FltSimEntry::ui_createdby},
    {"atc_parking_types", &FltSimEntry::atc_parking_types},
    {"description", &FltSimEntry::description},
    {"engine_variant", &FltSimEntry::engine_variant},
    {"system_variant", &FltSimEntry::system_variant},
    {"selcal_id", &FltSimEntry::selcal_id},
    {"version", &FltSimEntry::version},
};

// Gives the part before the first equals sign, trimmed and lowered: " Title = X" gives "title". A
// line without an equals sign, or with only blanks before it, gives an empty string, which matches
// no field.
std::string LowerTrimmedKey(const std::string& line) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return {};
  std::string key = line.substr(0, equals);
  size_t b = key.find_first_not_of(" \t");
  size_t e = key.find_last_not_of(" \t");
  if (b == std::string::npos) return {};
  key = key.substr(b, e - b + 1);
  // The cast to unsigned char matters for bytes above 127, since tolower is undefined for negative
  // values other than EOF.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool IsFieldLine(const std::string& line) {
  std::string key = LowerTrimmedKey(line);
  for (const Field& field : kFields) {
    if (key == field.key) return true;
  }
  return false;
}

// The lines of a variation that are not among the record's fields.
std::vector<std::string> OtherLines(const RawSection& s) {
  std::vector<std::string> others;
  for (const std::string& line : s.lines) {
    // Blank lines and field lines may be laid out anew by a rewrite, so they are not compared as
    // text. A commented line such as "//sim=old" has the key "//sim" and is kept for comparison.
    if (line.find_first_not_of(" \t") == std::string::npos || IsFieldLine(line)) continue;
    // This heading is left out wherever it stands, so a rewrite that adds or moves it does not
    // count as a change.
    if (line.find("Korven Added Variables") != std::string::npos) continue;
    others.push_back(line);
  }
  return others;
}

// The numbers of the variation sections, in file order.
std::vector<long> VariationNumbers(const std::vector<RawSection>& sections) {
  std::vector<long> numbers;
  for (const RawSection& s : sections) {
    // The first seven characters are "fltsim.", so "fltsim.12" gives 12. The name check has to
    // come first, because stol throws when no digits follow.
    if (IsVariationSectionName(s.name)) numbers.push_back(std::stol(s.name.substr(7)));
  }
  return numbers;
}

// The numbering a rewrite must produce when a default variation exists: a count of 3 gives 0, 1,
// 2.
std::vector<long> NumbersBelow(long count) {
  std::vector<long> numbers;
  for (long n = 0; n < count; ++n) numbers.push_back(n);
  return numbers;
}

// The number is compared as text, so only a plain 0 counts. The result is empty when no section
// has it, and also when that section has no title text.
std::string TitleOfNumberZero(const std::vector<RawSection>& sections) {
  for (const RawSection& s : sections) {
    if (IsVariationSectionName(s.name) && s.name.substr(7) == "0") return ValueOf(s, "title");
  }
  return {};
}

bool SharesTitles(const std::vector<RawSection>& sections) {
  std::set<std::string> titles;
  for (const RawSection& s : sections) {
    // The insert reports false when the title is already in the set, which marks the first repeat.
    if (IsVariationSectionName(s.name) && !titles.insert(ValueOf(s, "title")).second) return true;
  }
  return false;
}

// Runs each test once per corpus file, with the file's name as the parameter. Every run works on a
// copy in the temporary directory.
class CorpusExportTest : public ExportTest, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string path = dir.File("aircraft.cfg");

  // Title -> the record the library reads from each variation section, for the
  // first section of each title in number order.
  std::map<std::string, FltSimEntry> Records() {
    std::map<std::string, FltSimEntry> records;
    // A map keyed by number puts section 10 after section 2, where sorting the names as text would
    // put it before. If a number repeats, the first section in the file is kept.
    std::map<long, std::string> by_number;
    for (const RawSection& s : SplitSections(ReadBytes(path))) {
      if (IsVariationSectionName(s.name)) by_number.emplace(std::stol(s.name.substr(7)), s.name);
    }
    for (const auto& [number, name] : by_number) {
      FltSimEntry entry;
      EXPECT_EQ(lib->LoadFltSimEntry(path.c_str(), name.c_str(), &entry), 1);
      // An emplace does not overwrite, so a shared title keeps the record with the lowest number.
      records.emplace(entry.title, entry);
    }
    return records;
  }
};

TEST_P(CorpusExportTest, LoadingCountsEveryTitleAndChangesNothing) {
  const std::string bytes = CorpusBytes(GetParam());
  WriteBytes(path, bytes);
  // The first two characters of the file name select the expected count: a name starting with "01"
  // expects 115. A corpus file without a table entry makes at() throw, which fails the test.
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), kDistinctTitles.at(GetParam().substr(0, 2)));
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_P(CorpusExportTest, AddThenDeleteKeepsEverythingElse) {
  const std::string bytes = CorpusBytes(GetParam());
  WriteBytes(path, bytes);
  const int32_t count = kDistinctTitles.at(GetParam().substr(0, 2));
  std::vector<RawSection> before = SplitSections(bytes);
  std::map<std::string, FltSimEntry> records_before = Records();
  if (SharesTitles(before)) {
    // A rewrite would keep one section per title: refused, unchanged.
    EXPECT_EQ(lib->Add(path, SampleEntry("fltsim test livery")), 0);
    // The title is taken from the file itself, so the refusal is due to the shared titles and not
    // to a title that is missing.
    EXPECT_EQ(lib->DeleteFltSimEntry(path.c_str(), records_before.begin()->first.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), bytes);
    return;
  }
  // Taken before the first edit, because both the add and the delete must leave this title at
  // number 0.
  const std::string zero_title = TitleOfNumberZero(before);

  ASSERT_EQ(lib->Add(path, SampleEntry("fltsim test livery")), 1);
  std::vector<RawSection> after = SplitSections(ReadBytes(path));
  // Checks file order as well as the values: with 7 titles the sections must run from 0 to 7 with
  // no gap, whatever numbers the file used before.
  EXPECT_EQ(VariationNumbers(after), NumbersBelow(count + 1));
  EXPECT_EQ(TitleOfNumberZero(after), zero_title) << "the default livery stays the default";

  // Every other section is there, byte for byte, in the same order.
  std::vector<std::string> others_before;
  std::vector<std::string> others_after;
  for (const RawSection& s : before) {
    if (!IsVariationSectionName(s.name)) others_before.push_back(s.text);
  }
  for (const RawSection& s : after) {
    if (!IsVariationSectionName(s.name)) others_after.push_back(s.text);
  }
  // Appending the new variation may end the file's last line and add the
  // blank line that separates sections; nothing else may change.
  ASSERT_EQ(others_after.size(), others_before.size());
  // Sections are compared by position, which is sound only because the sizes were asserted equal
  // just above.
  for (size_t i = 0; i < others_before.size(); ++i) {
    if (others_after[i] == others_before[i]) continue;
    bool was_last = before.back().text == others_before[i];
    // The smaller of the two sizes keeps substr within range when the section became shorter. The
    // text left over is then empty and the prefix test below fails it.
    std::string extra = others_after[i].substr(std::min(others_before[i].size(), others_after[i].size()));
    // The old text must be an exact prefix, and only line-end characters may follow. Four bytes
    // allow two CRLF pairs: one to end the last line and one for the blank line.
    bool only_separator = was_last && others_after[i].rfind(others_before[i], 0) == 0 &&
                          extra.find_first_not_of("\r\n") == std::string::npos && extra.size() <= 4;
    EXPECT_TRUE(only_separator) << "section changed:\n" << others_before[i] << "\n---- became\n"
                                << others_after[i];
  }

  // Every earlier variation kept its 24 values and its other lines.
  std::map<std::string, FltSimEntry> records_after = Records();
  EXPECT_EQ(records_after.size(), records_before.size() + 1);
  for (const auto& [title, record] : records_before) {
    // An assert and not an expect, since at() on the next line would throw for a missing title.
    ASSERT_TRUE(records_after.count(title)) << title;
    const FltSimEntry& now = records_after.at(title);
    for (const Field& field : kFields) {
      EXPECT_EQ(now.*field.member, record.*field.member) << title << ": " << field.key;
    }
  }
  std::map<std::string, std::vector<std::string>> other_lines_before;
  std::set<std::string> seen;
  // These pointers refer to elements of the earlier section list, which must not change while they
  // are in use.
  std::map<long, const RawSection*> ordered;
  for (const RawSection& s : before) {
    if (IsVariationSectionName(s.name)) ordered.emplace(std::stol(s.name.substr(7)), &s);
  }
  for (const auto& [number, s] : ordered) {
    std::string title = ValueOf(*s, "title");
    if (seen.insert(title).second) other_lines_before[title] = OtherLines(*s);
  }
  for (const RawSection& s : after) {
    if (!IsVariationSectionName(s.name)) continue;
    std::string title = ValueOf(s, "title");
    // The added livery has no earlier lines to compare with, so it is passed over here.
    if (other_lines_before.count(title)) {
      EXPECT_EQ(OtherLines(s), other_lines_before.at(title)) << title;
    }
  }

  // An empty cache makes the delete work from the bytes the add wrote, as it would in a newly
  // started host.
  ReloadLibrary();
  EXPECT_EQ(lib->LoadAllFltSimEntries(path.c_str()), count + 1);
  ASSERT_EQ(lib->DeleteFltSimEntry(path.c_str(), "fltsim test livery"), 1);
  std::vector<RawSection> final_sections = SplitSections(ReadBytes(path));
  // The numbers must close up again after the delete, so the last one is count - 1.
  EXPECT_EQ(VariationNumbers(final_sections), NumbersBelow(count));
  EXPECT_EQ(TitleOfNumberZero(final_sections), zero_title);
  std::map<std::string, FltSimEntry> records_final = Records();
  std::set<std::string> titles_before;
  std::set<std::string> titles_final;
  for (const auto& [title, record] : records_before) titles_before.insert(title);
  for (const auto& [title, record] : records_final) titles_final.insert(title);
  // Only the titles are compared after the delete. The field values and other lines were checked
  // after the add.
  EXPECT_EQ(titles_final, titles_before);
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusExportTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& file) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the dashes and dots of the file names. The two-character prefix
                           // must differ between files, because each generated name has to be
                           // unique.
                           return "file" + file.param.substr(0, 2);
                         });

}  // namespace
}  // namespace fltsim::testing
