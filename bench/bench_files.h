// The files the benchmark measures, written into a scratch directory: every
// corpus file, and generated ones of 10 to 100,000 variations.
#ifndef FLTSIM_BENCH_BENCH_FILES_H
#define FLTSIM_BENCH_BENCH_FILES_H

#include <string>
#include <vector>

#include "generated_config.h"

namespace fltsim::bench {

struct BenchFile {
  std::string label;         // "corpus/01-..." or "generated/1000"
  std::string path;          // the working copy that operations edit
  std::string pristine;      // its bytes, restored before every measured call
  int variations = 0;        // non-empty [fltsim.N] sections
  std::string middle_title;  // the title of a variation half-way down the file
  std::string middle_section;
  std::string title_prefix;  // the first bytes of that title, for substitutions
  bool shared_titles = false;  // two variations with one title: adds and deletes refuse it
};

// A scratch directory, removed with everything in it on destruction.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `bytes` to a working file in `directory` and describes it.
BenchFile MakeBenchFile(const std::string& directory, const std::string& label,
                        std::string bytes);

// Every corpus file, in name order, labelled "corpus/01" and so on.
std::vector<BenchFile> MakeCorpusBenchFiles(const std::string& directory,
                                            const std::string& corpus_directory);

// A generated file, labelled "generated/1000-lf" or "generated/1000-crlf".
BenchFile MakeGeneratedBenchFile(const std::string& directory, int variations,
                                 LineEnding line_ending);

// The corpus files and generated CR LF ones labelled "generated/1000", corpus
// first (the warm benchmark's set).
std::vector<BenchFile> MakeAllBenchFiles(const std::string& directory,
                                         const std::string& corpus_directory,
                                         const std::vector<int>& generated_sizes);

// Puts the working copy back to its pristine bytes, flushed to the disk (not
// measured), so that every measured call starts from a settled file.
void Restore(const BenchFile& file);

// Whole-file helpers; they throw on failure.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);

}  // namespace fltsim::bench

#endif  // FLTSIM_BENCH_BENCH_FILES_H
