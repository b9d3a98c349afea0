// Small repaints made in the test: a folder with a readme and its texture
// folders, and .zip archives of it built with libzip, hostile ones included.
#ifndef FLTSIM_TESTS_CLI_IMPORT_FIXTURES_H
#define FLTSIM_TESTS_CLI_IMPORT_FIXTURES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fltsim::testing {

// A readme with prose around two blocks that hold keys beyond the 24
// fields, in `folder`, with texture.polar and texture.sunset beside it.
void MakeRepaintFolder(const std::filesystem::path& folder);
inline const char* const kPolarTitle = "Corvid Skylark 200 Polar";
inline const char* const kSunsetTitle = "Corvid Skylark 200 Sunset";
// Every key=value of both blocks, as `get` prints them.
std::map<std::string, std::map<std::string, std::string>> RepaintKeys();

struct ZipItem {
  std::string name;
  std::string content;     // a file's bytes, or a link's target
  uint32_t unix_mode = 0;  // 0: a plain file (or a folder for a name ending in /)
};

// Writes an archive of `items`; false when the test cannot (no libzip).
bool WriteZip(const std::string& path, const std::vector<ZipItem>& items);
// The items of a folder tree, names relative to it.
std::vector<ZipItem> FolderItems(const std::filesystem::path& folder);

// Every file and folder under `root` with its bytes: what "nothing changed
// on disk" compares.
std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_CLI_IMPORT_FIXTURES_H
