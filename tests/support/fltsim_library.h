// The fltsim library as a host sees it: loaded by name at run time, its eight
// functions looked up by their plain names.
//
// The library to load is named by the FLTSIM_LIBRARY environment variable
// (set by CTest), else the platform's usual name. Each test loads it afresh
// and unloads it at its end, so every test starts with an empty cache, as a
// host process does.
#ifndef FLTSIM_TESTS_SUPPORT_FLTSIM_LIBRARY_H
#define FLTSIM_TESTS_SUPPORT_FLTSIM_LIBRARY_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fltsim.h"
#include "support/profile_kind.h"
#include "support/temp_dir.h"

namespace fltsim::testing {

class FltSimLibrary {
 public:
  FltSimLibrary();  // loads; fails the test when it cannot
  ~FltSimLibrary();
  FltSimLibrary(const FltSimLibrary&) = delete;
  FltSimLibrary& operator=(const FltSimLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Loaded, and every one of the eight exports found.
  bool complete() const;
  // Looks up any name; null when the library does not export it.
  void* Symbol(const char* name) const;

  decltype(&::LoadFltSimEntry) LoadFltSimEntry = nullptr;
  decltype(&::LoadAllFltSimEntries) LoadAllFltSimEntries = nullptr;
  decltype(&::DeleteAllFltSimEntries) DeleteAllFltSimEntries = nullptr;
  decltype(&::SaveAllFltSimEntries) SaveAllFltSimEntries = nullptr;
  decltype(&::AddFltSimEntry) AddFltSimEntry = nullptr;
  decltype(&::DeleteFltSimEntry) DeleteFltSimEntry = nullptr;
  decltype(&::ReplaceIniItem) ReplaceIniItem = nullptr;
  decltype(&::ReplaceIniItemInAllSections) ReplaceIniItemInAllSections = nullptr;

  // AddFltSimEntry with the fields of a record, every pointer non-null.
  unsigned char Add(const std::string& path, const FltSimEntry& entry) const;

 private:
  void* handle_ = nullptr;
};

// A record with every field set from `title`, so that tests can tell fields
// apart after a round trip.
FltSimEntry SampleEntry(const std::string& title);

// Base for export-level tests: a fresh library and a scratch directory.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A library that did not load, or lacks an export, would leave null
    // function pointers: stop before any test calls one.
    ASSERT_TRUE(lib->complete()) << "the library did not load with all eight exports";
    SkipWhereTheProfileCannotPromise();
  }

  // Unloads the library and loads it again: the cache starts empty, as in a
  // new host process.
  void ReloadLibrary() {
    lib.reset();
    lib = std::make_unique<FltSimLibrary>();
  }

  std::unique_ptr<FltSimLibrary> lib = std::make_unique<FltSimLibrary>();
  TempDir dir;
};

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_FLTSIM_LIBRARY_H
