/*
 * Gives a test a directory of its own under the system's temporary path and moves whole files in
 * and out as exact bytes. The constructor creates the directory and the destructor removes it with
 * everything in it that can be removed. Corpus files come from a directory fixed at compile time,
 * and they are read through the same byte reader as the tests' own files.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fltsim::testing {

TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "fltsim-test-" << std::hex << random() << random();
    std::filesystem::path candidate = base / name.str();
    // False means the name is already taken, so a directory that existed before is not adopted and
    // the loop draws another name. Other errors throw from here.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only files and directories behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Must come before the increment, which descends into this entry if it is a directory.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return (path_ / name).string(); }

std::string TempDir::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes listings comparable.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + "\n";
  return listing;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Without binary mode, Windows would write each "\n" as "\r\n".
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream contents;
  // An empty file inserts nothing and sets only the failbit of `contents`, so the result is "" and
  // no error.
  contents << in.rdbuf();
  return contents.str();
}

std::string CorpusBytes(const std::string& name) {
  return ReadBytes(std::string(FLTSIM_TEST_CORPUS) + "/" + name);
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FLTSIM_TEST_CORPUS)) {
    if (entry.path().extension() == ".cfg") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fltsim::testing
