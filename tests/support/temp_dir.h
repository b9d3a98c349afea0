// A scratch directory per test, removed at the end, with helpers to write and
// read whole files as bytes.
#ifndef FLTSIM_TESTS_SUPPORT_TEMP_DIR_H
#define FLTSIM_TESTS_SUPPORT_TEMP_DIR_H

#include <filesystem>
#include <string>
#include <vector>

namespace fltsim::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path inside the directory, as a string a host would pass.
  std::string File(const std::string& name) const;
  // Names of the directory's entries, sorted; shows stray temporary files.
  std::string Listing() const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// The bytes of a file of the test corpus.
std::string CorpusBytes(const std::string& name);
// Every corpus file name, sorted.
std::vector<std::string> CorpusFiles();

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_TEMP_DIR_H
