// Each operation is one edit of the file: however many sections it touches,
// it writes the file at most once, and not at all when no byte changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "entries/entry_cache.h"
#include "entries/entry_operations.h"
#include "platform/posix_calls.h"
#include "substitution/value_substitution.h"
#include "support/temp_dir.h"

namespace fltsim {
namespace {

using fltsim::testing::CorpusBytes;
using fltsim::testing::TempDir;
using fltsim::testing::WriteBytes;

int renames = 0;

int CountingRename(const char* from, const char* to) {
  ++renames;
  return platform::RealCalls().rename(from, to);
}

class WritesPerCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheEntryCache().clear();
    platform::Calls().rename = CountingRename;
    WriteBytes(path, CorpusBytes("01-lf-115-variations-ai-traffic.cfg"));
  }
  void TearDown() override {
    platform::Calls() = platform::RealCalls();
    TheEntryCache().clear();
  }

  int SavesOf(const std::function<Status()>& call) {
    renames = 0;
    EXPECT_TRUE(call().ok());
    return renames;
  }

  TempDir dir;
  std::string path = dir.File("aircraft.cfg");
};

TEST_F(WritesPerCallTest, EveryCallOnAHundredVariationsWritesOnce) {
  FltSimEntry entry;
  entry.title = "New livery";
  const char* p = path.c_str();
  // The walk first: the file's own numbering starts at fltsim.0, which a
  // rewrite without a default variation does not write.
  EXPECT_EQ(SavesOf([&] { return ReplaceIniItemInAllSections(p, "fltsim", "sim", "320", "321"); }),
            1);
  EXPECT_EQ(SavesOf([&] { return AddFltSimEntry(p, entry); }), 1);
  EXPECT_EQ(SavesOf([&] { return DeleteFltSimEntry(p, "New livery"); }), 1);
  EXPECT_EQ(SavesOf([&] { return ReplaceIniItemInAllSections(p, "fltsim", "texture", "", "x"); }),
            0)
      << "an empty search changes nothing, so nothing is written";
  EXPECT_EQ(SavesOf([&] { return DeleteAllFltSimEntries(p); }), 1);
  int32_t count = 0;
  EXPECT_EQ(SavesOf([&] { return SaveAllFltSimEntries(p, &count); }), 1);
  EXPECT_EQ(count, 115) << "the file's own variations; the added one was deleted";
  EXPECT_EQ(SavesOf([&] { return LoadAllFltSimEntries(p, &count); }), 0);
}

}  // namespace
}  // namespace fltsim
