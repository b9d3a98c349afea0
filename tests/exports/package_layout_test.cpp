// An aircraft.cfg in a livery package (a folder holding manifest.json and
// layout.json): every export that writes the file leaves its layout.json
// entry and manifest.json's total_package_size true, every other byte of
// both as it was; one that writes nothing touches neither. A layout.json
// that cannot be parsed is left byte for byte, the write stands, and the
// code says why the layout was not updated. Outside a package nothing but
// the file is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "support/fltsim_library.h"
#include "support/last_error.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
const long kFileRefused = static_cast<long>(ERROR_INVALID_DATA);
#else
const long kFileRefused = static_cast<long>(EBADMSG);
#endif

// A code no export sets, left in place before each call.
#if defined(_WIN32)
const long kStale = static_cast<long>(ERROR_BAD_NETPATH);
#else
const long kStale = static_cast<long>(ENOTCONN);
#endif

const std::string kTwoVariations =
    "[fltsim.0]\r\ntitle=Alpha\r\nsim=Plane\r\ntexture=A\r\n\r\n"
    "[fltsim.1]\r\ntitle=Bravo\r\nsim=Plane\r\ntexture=B\r\n";

constexpr char kCfgPath[] = "SimObjects/Airplanes/Skylark/aircraft.cfg";
constexpr char kTexturePath[] = "SimObjects/Airplanes/Skylark/texture.blue/texture.cfg";
constexpr char kThumbnailPath[] = "ContentInfo/Skylark/Thumbnail.jpg";
// The dates the other entries list, on purpose not their files': they keep
// them.
constexpr uint64_t kListedDate = 132000000000000000;

// A file's size and last write time as a Windows FILETIME, as the system
// gives them.
struct SizeAndDate {
  uint64_t size = 0;
  uint64_t date = 0;
};

SizeAndDate FileFacts(const std::string& path) {
  SizeAndDate facts;
#if defined(_WIN32)
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
  facts.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  facts.date = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
               data.ftLastWriteTime.dwLowDateTime;
#else
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  facts.size = static_cast<uint64_t>(status.st_size);
  int64_t ns = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  facts.date = static_cast<uint64_t>(ns / 100 + 116444736000000000LL);
#endif
  return facts;
}

std::string Entry(const std::string& path, uint64_t size, uint64_t date) {
  return "        {\n            \"path\": \"" + path +
         "\",\n            \"size\": " + std::to_string(size) +
         ",\n            \"date\": " + std::to_string(date) + "\n        }";
}

// layout.json as the generators write it (4-space indent), aircraft.cfg's
// entry (`cfg_entry`, empty for none) between the two others.
std::string LayoutText(const std::string& cfg_entry, uint64_t texture_size,
                       uint64_t thumbnail_size) {
  std::string text = "{\n    \"content\": [\n" + Entry(kThumbnailPath, thumbnail_size, kListedDate);
  if (!cfg_entry.empty()) text += ",\n" + cfg_entry;
  text += ",\n" + Entry(kTexturePath, texture_size, kListedDate) + "\n    ]\n}";
  return text;
}

std::string ManifestText(const std::string& total) {
  return "{\n  \"dependencies\": [],\n  \"content_type\": \"AIRCRAFT\",\n"
         "  \"title\": \"Skylark \xC3\xA9t\xC3\xA9\",\n  \"total_package_size\": \"" +
         total + "\",\n  \"minimum_game_version\": \"1.0.0\"\n}\n";
}

std::string TwentyDigits(uint64_t value) {
  std::string digits = std::to_string(value);
  return std::string(20 - digits.size(), '0') + digits;
}

// A package at `root`: aircraft.cfg, a texture.cfg and a thumbnail, listed
// in layout.json with aircraft.cfg's entry stale (size 1, date 1) and spelled
// `listed_as`, or not listed when that is empty.
struct Package {
  fs::path root;
  std::string cfg;
  std::string layout;
  std::string manifest;

  Package(const fs::path& at, const std::string& listed_as) : root(at) {
    fs::create_directories(root / "SimObjects/Airplanes/Skylark/texture.blue");
    fs::create_directories(root / "ContentInfo/Skylark");
    cfg = (root / kCfgPath).string();
    layout = (root / "layout.json").string();
    manifest = (root / "manifest.json").string();
    WriteBytes(cfg, kTwoVariations);
    WriteBytes((root / kTexturePath).string(), "[fltsim]\nfallback.1=..\\texture\n");
    WriteBytes((root / kThumbnailPath).string(), "JFIF");
    WriteBytes(layout, ListedLayout(listed_as, {1, 1}));
    WriteBytes(manifest, ManifestText(TwentyDigits(1)));
  }

  std::string ListedLayout(const std::string& listed_as, SizeAndDate cfg_facts) const {
    return LayoutText(listed_as.empty() ? "" : Entry(listed_as, cfg_facts.size, cfg_facts.date),
                      FileFacts((root / kTexturePath).string()).size,
                      FileFacts((root / kThumbnailPath).string()).size);
  }

  // layout.json and manifest.json as they must be now that aircraft.cfg is
  // what it is on disk: its entry where it was (or added last), the others
  // as listed, the total their sizes and both JSON files'.
  void ExpectTrue(const std::string& listed_as, const std::string& what) const {
    SizeAndDate now = FileFacts(cfg);
    std::string expected_layout;
    if (listed_as.empty()) {
      std::string text = LayoutText("", FileFacts((root / kTexturePath).string()).size,
                                    FileFacts((root / kThumbnailPath).string()).size);
      text.insert(text.rfind("\n    ]"), ",\n" + Entry(kCfgPath, now.size, now.date));
      expected_layout = text;
    } else {
      expected_layout = ListedLayout(kCfgPath, now);
    }
    EXPECT_EQ(ReadBytes(layout), expected_layout) << what;
    uint64_t total = now.size + FileFacts((root / kTexturePath).string()).size +
                     FileFacts((root / kThumbnailPath).string()).size + expected_layout.size() +
                     ManifestText(TwentyDigits(0)).size();
    EXPECT_EQ(ReadBytes(manifest), ManifestText(TwentyDigits(total))) << what;
  }
};

class PackageLayoutTest : public ExportTest {
 protected:
  long Call(const std::function<long()>& call, long* code) {
    SetThreadLastError(kStale);
    long result = call();
    *code = ThreadLastError();
    return result;
  }
};

struct ExportCase {
  const char* what;
  // Returns the export's result (as a long) for the file at the path.
  std::function<long(FltSimLibrary& lib, const std::string& cfg)> call;
  long result;
  bool writes;
};

std::vector<ExportCase> ExportCases(const std::string& elsewhere) {
  return {
      {"AddFltSimEntry",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(lib.Add(cfg, SampleEntry("Charlie")));
       },
       1, true},
      {"DeleteFltSimEntry",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(lib.DeleteFltSimEntry(cfg.c_str(), "Bravo"));
       },
       1, true},
      {"DeleteAllFltSimEntries",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(lib.DeleteAllFltSimEntries(cfg.c_str()));
       },
       1, true},
      {"SaveAllFltSimEntries of another file's cache",
       [elsewhere](FltSimLibrary& lib, const std::string& cfg) {
         lib.LoadAllFltSimEntries(elsewhere.c_str());
         return static_cast<long>(lib.SaveAllFltSimEntries(cfg.c_str()));
       },
       3, true},
      {"ReplaceIniItem",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(lib.ReplaceIniItem(cfg.c_str(), "fltsim.0", "texture", "A", "Z"));
       },
       1, true},
      {"ReplaceIniItemInAllSections",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(
             lib.ReplaceIniItemInAllSections(cfg.c_str(), "fltsim", "sim", "Plane", "Glider"));
       },
       1, true},
      {"LoadAllFltSimEntries",
       [](FltSimLibrary& lib, const std::string& cfg) {
         return static_cast<long>(lib.LoadAllFltSimEntries(cfg.c_str()));
       },
       2, false},
      {"LoadFltSimEntry",
       [](FltSimLibrary& lib, const std::string& cfg) {
         FltSimEntry entry;
         return static_cast<long>(lib.LoadFltSimEntry(cfg.c_str(), "fltsim.1", &entry));
       },
       1, false},
  };
}

std::string OtherFile(const TempDir& dir) {
  std::string path = dir.File("other.cfg");
  WriteBytes(path, "[fltsim.0]\ntitle=X\nsim=Plane\n[fltsim.1]\ntitle=Y\n[fltsim.2]\ntitle=Z\n");
  return path;
}

TEST_F(PackageLayoutTest, EveryWriteLeavesTheEntryAndTheTotalTrue) {
  const std::string elsewhere = OtherFile(dir);
  // Listed as on disk, in another letter case (the entry takes the disk's),
  // or not at all (added last).
  const std::string listings[] = {kCfgPath, "simobjects/airplanes/SKYLARK/Aircraft.CFG", ""};
  int n = 0;
  for (const ExportCase& c : ExportCases(elsewhere)) {
    for (const std::string& listed_as : listings) {
      ReloadLibrary();
      Package package(dir.path() / ("package" + std::to_string(n++)), listed_as);
      std::string layout_before = ReadBytes(package.layout);
      std::string manifest_before = ReadBytes(package.manifest);
      std::string what = std::string(c.what) + ", listed as \"" + listed_as + "\"";
      long code = 0;
      EXPECT_EQ(Call([&] { return c.call(*lib, package.cfg); }, &code), c.result) << what;
      EXPECT_EQ(code, 0) << what;
      if (c.writes) {
        EXPECT_NE(ReadBytes(package.cfg), kTwoVariations) << what;
        package.ExpectTrue(listed_as, what);
      } else {
        EXPECT_EQ(ReadBytes(package.layout), layout_before) << what;
        EXPECT_EQ(ReadBytes(package.manifest), manifest_before) << what;
      }
    }
  }
}

TEST_F(PackageLayoutTest, AnUnparsableLayoutIsLeftAndTheWriteStandsWithTheCodeSaid) {
  const std::string broken[] = {
      "{\"content\": [",
      "not JSON",
      "{\"content\": 3}",
      "{\"content\": [{\"path\": \"a.dds\", \"date\": 1}]}",
      "[]",
  };
  const std::string elsewhere = OtherFile(dir);
  int n = 0;
  for (const ExportCase& c : ExportCases(elsewhere)) {
    if (!c.writes) continue;
    for (const std::string& layout : broken) {
      ReloadLibrary();
      Package package(dir.path() / ("package" + std::to_string(n++)), kCfgPath);
      WriteBytes(package.layout, layout);
      std::string manifest_before = ReadBytes(package.manifest);
      std::string what = std::string(c.what) + " with layout.json " + layout;
      long code = 0;
      EXPECT_EQ(Call([&] { return c.call(*lib, package.cfg); }, &code), c.result) << what;
      EXPECT_EQ(code, kFileRefused) << what;
      EXPECT_NE(ReadBytes(package.cfg), kTwoVariations) << what << ": the file is written";
      EXPECT_EQ(ReadBytes(package.layout), layout) << what;
      EXPECT_EQ(ReadBytes(package.manifest), manifest_before) << what;
      // The next call's code is its own.
      Call([&] { return lib->LoadAllFltSimEntries(package.cfg.c_str()); }, &code);
      EXPECT_EQ(code, 0) << what << ": the next call";
    }
  }
}

TEST_F(PackageLayoutTest, OutsideAPackageNothingButTheFileIsTouched) {
  struct Place {
    const char* what;
    std::vector<std::string> json_files;  // beside aircraft.cfg's folder's package
    std::string cfg;                      // relative to the case's folder
  };
  const Place places[] = {
      {"layout.json without manifest.json", {"layout.json"}, "aircraft.cfg"},
      {"manifest.json without layout.json", {"manifest.json"}, "aircraft.cfg"},
      {"a package's side folder (an import's staging)",
       {"layout.json", "manifest.json"},
       ".aircraft.cfg.fltsim-staging/aircraft.cfg"},
      {"a package's _CVT_ folder", {"layout.json", "manifest.json"}, "_CVT_/aircraft.cfg"},
  };
  int n = 0;
  for (const Place& place : places) {
    ReloadLibrary();
    fs::path folder = dir.path() / ("place" + std::to_string(n++));
    fs::path cfg = folder / place.cfg;
    fs::create_directories(cfg.parent_path());
    const std::string layout = "{\n    \"content\": []\n}";
    for (const std::string& name : place.json_files) {
      WriteBytes((folder / name).string(),
                 name == "layout.json" ? layout : ManifestText(TwentyDigits(1)));
    }
    WriteBytes(cfg.string(), kTwoVariations);
    auto listing = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().string());
      }
      std::sort(names.begin(), names.end());
      return names;
    };
    std::vector<std::string> before = listing();
    long code = 0;
    EXPECT_EQ(
        Call([&] { return static_cast<long>(lib->Add(cfg.string(), SampleEntry("C"))); }, &code), 1)
        << place.what;
    EXPECT_EQ(code, 0) << place.what;
    EXPECT_EQ(listing(), before) << place.what;
    for (const std::string& name : place.json_files) {
      EXPECT_EQ(ReadBytes((folder / name).string()),
                name == "layout.json" ? layout : ManifestText(TwentyDigits(1)))
          << place.what;
    }
  }
}

}  // namespace
}  // namespace fltsim::testing
