// import of a .zip past a repaint's limits, by what the archive declares or
// by what it holds, and with names the simulator's case-blind folders would
// take for one: each refused with its reason, the aircraft and the temporary
// folder left as they were. The limits are the program's own; the archives
// stay small because zeros pack a thousand to one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_files.h"
#include "cli/import_fixtures.h"

namespace fltsim::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMiB = 1 << 20;

// import FILE ARCHIVE with TMPDIR set to `temporary`, where the archive is
// unpacked.
CliResult Import(const std::string& file, const std::string& archive, const TempDir& temporary) {
  const char* program = std::getenv("FLTSIM_CLI");
  TempDir capture;
  std::string out = capture.File("out");
  std::string err = capture.File("err");
  CliResult result;
  result.status = RunShell("TMPDIR=" + ShellQuote(temporary.path().string()) + " " +
                           ShellQuote(program != nullptr ? program : "fltsim") + " import " +
                           ShellQuote(file) + " " + ShellQuote(archive) + " >" + ShellQuote(out) +
                           " 2>" + ShellQuote(err));
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

uint16_t Little16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Makes the entry `name` declare `size` unpacked bytes, in its local header
// and in the central directory, as a hostile archive may: libzip writes
// true sizes. False when the entry is not found in both.
bool Declare(const std::string& archive, const std::string& name, uint32_t size) {
  std::string bytes = ReadBytes(archive);
  int patched = 0;
  for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
    size_t size_at = 0;
    size_t name_at = 0;
    size_t name_length = 0;
    if (bytes.compare(at, 4, "PK\x03\x04") == 0) {  // a local header
      size_at = at + 22;
      name_length = Little16(bytes, at + 26);
      name_at = at + 30;
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {  // a central directory entry
      size_at = at + 24;
      name_length = Little16(bytes, at + 28);
      name_at = at + 46;
    } else {
      continue;
    }
    if (bytes.compare(name_at, name_length, name) != 0 || name_length != name.size()) continue;
    for (size_t i = 0; i < 4; ++i) bytes[size_at + i] = static_cast<char>(size >> (8 * i));
    ++patched;
  }
  WriteBytes(archive, bytes);
  return patched == 2;
}

std::string Random(size_t size) {
  std::mt19937 random(26);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

struct ArchiveCase {
  const char* name;
  const char* reason;  // in the one-line message; nullptr: imported
  std::vector<ZipItem> extra;  // beside the repaint's own files
  std::map<std::string, uint32_t> declared;  // entry -> the unpacked size it claims
};

std::vector<ArchiveCase> Cases() {
  std::vector<ZipItem> many;
  for (int i = 0; i < 10001; ++i) many.push_back({"texture.polar/f" + std::to_string(i), "", 0});
  std::vector<ZipItem> small_zeros;
  for (int i = 0; i < 40; ++i) {
    small_zeros.push_back({"texture.polar/z" + std::to_string(i), std::string(64 << 10, '\0'), 0});
  }
  std::vector<ZipItem> five = {{"texture.polar/a", "a", 0}, {"texture.polar/b", "b", 0},
                               {"texture.polar/c", "c", 0}, {"texture.polar/d", "d", 0},
                               {"texture.polar/e", "e", 0}};
  const std::string zeros(2 * kMiB, '\0');
  return {
      {"a 1 MiB file of zeros and 1.5 MiB that packs 1:1", nullptr,
       {{"texture.polar/blank.dds", std::string(kMiB, '\0'), 0},
        {"texture.polar/noise.dds", Random(3 * kMiB / 2), 0}},
       {}},
      {"a file packed 1000:1", "the entry \"texture.polar/blank.dds\" is packed",
       {{"texture.polar/blank.dds", zeros, 0}}, {}},
      {"small files packed past 100:1 in all", "packed", small_zeros, {}},
      {"more than 10,000 entries", "more than the 10000", many, {}},
      {"a file that declares more than 512 MiB", "unpacks to more than 512 MiB",
       {{"texture.polar/big.dds", "big", 0}}, {{"texture.polar/big.dds", 600 * kMiB}}},
      {"files that declare more than 2 GiB in all", "more than 2 GiB", five,
       {{"texture.polar/a", 500 * kMiB}, {"texture.polar/b", 500 * kMiB},
        {"texture.polar/c", 500 * kMiB}, {"texture.polar/d", 500 * kMiB},
        {"texture.polar/e", 500 * kMiB}}},
      // Declared small: only the bytes counted while inflating show it.
      {"a file that holds more than it declares", "holds more than the archive says",
       {{"texture.polar/blank.dds", zeros, 0}}, {{"texture.polar/blank.dds", 1024}}},
      {"folders that differ only in case",
       "\"texture.polar/\" and \"TEXTURE.POLAR/\" differ only in letter case",
       {{"TEXTURE.POLAR/skylark_n.dds", "other", 0}}, {}},
      {"files that differ only in case",
       "\"texture.polar/skylark_t.dds\" and \"texture.polar/SKYLARK_T.DDS\" differ",
       {{"texture.polar/SKYLARK_T.DDS", "other", 0}}, {}},
      {"a file and a folder of one name", "both a file and a folder",
       {{"texture.polar/skylark_t.dds/inner", "x", 0}}, {}},
  };
}

TEST(ZipArchive, RefusesArchivesPastTheLimitsAndLeavesNothing) {
  for (const ArchiveCase& test : Cases()) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    std::string file = CopyExample(dir);
    TempDir src;
    MakeRepaintFolder(src.path() / "repaint");
    std::vector<ZipItem> items = FolderItems(src.path() / "repaint");
    items.insert(items.end(), test.extra.begin(), test.extra.end());
    std::string archive = src.File("repaint.zip");
    if (!WriteZip(archive, items)) GTEST_SKIP() << "built without libzip";
    for (const auto& [entry, size] : test.declared) ASSERT_TRUE(Declare(archive, entry, size));
    std::map<std::string, std::string> before = TreeSnapshot(dir.path());
    TempDir temporary;

    CliResult result = Import(file, archive, temporary);
    EXPECT_EQ(temporary.Listing(), "") << "left in the temporary folder";
    if (test.reason == nullptr) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(ReadBytes(dir.File("texture.polar/blank.dds")), std::string(kMiB, '\0'));
      continue;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find(test.reason), std::string::npos) << result.err;
    EXPECT_EQ(TreeSnapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace fltsim::testing
