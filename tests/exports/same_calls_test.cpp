// One fixed sequence of calls on every corpus file, as an installer makes
// them. Every call that must succeed does. When FLTSIM_SAME_CALLS_OUTPUT names a
// directory, the edited files and the calls' results are kept there, so that
// the results of two builds (the Linux library and the Windows DLL) can be
// compared byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fltsim_library.h"

namespace fltsim::testing {
namespace {

class SameCallsTest : public ExportTest {};

TEST_F(SameCallsTest, EditSequenceSucceedsOnEveryCorpusFile) {
  const char* keep = std::getenv("FLTSIM_SAME_CALLS_OUTPUT");
  for (const std::string& name : CorpusFiles()) {
    SCOPED_TRACE(name);
    ReloadLibrary();  // each file as a fresh installer process sees it
    std::string path = dir.File(name);
    WriteBytes(path, CorpusBytes(name));

    std::string results;
    auto record = [&](const char* call, long result) {
      results += std::string(call) + "=" + std::to_string(result) + "\n";
    };
    FltSimEntry first;
    EXPECT_EQ(lib->LoadFltSimEntry(path.c_str(), "fltsim.0", &first), 1);
    long loaded = lib->LoadAllFltSimEntries(path.c_str());
    EXPECT_GT(loaded, 0);
    record("LoadAllFltSimEntries", loaded);
    // A file whose variations share a title is refused by add and delete,
    // and left as it was.
    const bool shares_titles = name.find("duplicate-titles") != std::string::npos;
    const long expected = shares_titles ? 0 : 1;
    const std::string before = ReadBytes(path);
    long added = lib->Add(path, SampleEntry("Same Calls Livery"));
    record("AddFltSimEntry", added);
    EXPECT_EQ(added, expected);
    long deleted = lib->DeleteFltSimEntry(path.c_str(), first.title.c_str());
    record("DeleteFltSimEntry", deleted);
    EXPECT_EQ(deleted, expected);
    if (shares_titles) {
      EXPECT_EQ(ReadBytes(path), before);
    }
    record("SaveAllFltSimEntries", lib->SaveAllFltSimEntries(path.c_str()));
    record("ReplaceIniItemInAllSections",
           lib->ReplaceIniItemInAllSections(path.c_str(), "fltsim", "ui_createdby", "e", "E"));
    EXPECT_GT(lib->SaveAllFltSimEntries(path.c_str()), 0);
    // 0 is a fair answer here (the key may be empty): only recorded.
    record("ReplaceIniItem", lib->ReplaceIniItem(path.c_str(), "fltsim.1", "sim", "a", "A.b"));

    if (keep != nullptr) {
      std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
      WriteBytes((std::filesystem::path(keep) / (name + ".results")).string(), results);
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
