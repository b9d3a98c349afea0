/*
 * Builds the working copies that the measurements run on, each kept with its original bytes in
 * memory so that it can be put back after a call has edited it. Corpus files and generated
 * configurations both pass through MakeBenchFile, which parses the bytes to choose the variation
 * to operate on and then has Restore create the file on disk. The target directory must already
 * exist, and failures surface as exceptions.
 */
#include "bench_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "entries/entry_fields.h"
#include "ini/document.h"

namespace fltsim::bench {
namespace {

// A label's slash would name a subdirectory, which nothing here creates, so "generated/1000-lf"
// becomes "generated-1000-lf.cfg" directly in the directory.
std::string FileNameFor(const std::string& label) {
  std::string name = label;
  std::replace(name.begin(), name.end(), '/', '-');
  return name + ".cfg";
}

// Finds a variation half-way down the file with the engine itself: the
// benchmark must name a title that the library will find.
void DescribeVariations(BenchFile* file) {
  ini::Document document = ini::Document::Parse(file->pristine);
  std::vector<std::string> sections;
  for (const std::string& name : document.SectionNames()) {
    if (ParseVariationNumber(name) && document.HasContent(name)) sections.push_back(name);
  }
  file->variations = static_cast<int>(sections.size());
  if (sections.empty()) throw std::runtime_error(file->label + ": no variation sections");
  // The division rounds down: of five sections this takes the third, of four also the third, and
  // of one the only one.
  file->middle_section = sections[sections.size() / 2];
  file->middle_title = document.GetValue(file->middle_section, "title").value_or("");
  if (file->middle_title.empty()) throw std::runtime_error(file->label + ": untitled variation");
  // The title is known not to be empty here, so the prefix has one to three bytes: "A320" gives
  // "A32", and "A3" is used whole.
  file->title_prefix = file->middle_title.substr(0, std::min<size_t>(3, file->middle_title.size()));
  std::set<std::string> titles;
  for (const std::string& section : sections) {
    // insert reports false for a title already in the set. A section without a title counts as an
    // empty one, so two untitled sections also count as sharing.
    if (!titles.insert(document.GetValue(section, "title").value_or("")).second) {
      file->shared_titles = true;
    }
  }
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  // mkdtemp overwrites the six X's in place, so it needs a writable string, which holds the real
  // directory name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "fltsim-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // A destructor must not throw, so removal uses the overload that reports through an error code,
  // and a failed removal passes silently.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream buffers, so a full disk may show only when the buffer is pushed out; the flush
  // brings such an error to light here.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
  // Exactly the file's size: the peak-memory children read through here, and
  // a doubling buffer would leave freed memory for the measured call to reuse.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(std::filesystem::file_size(path), '\0');
  // A read that ends short of the requested size sets the stream's fail state, so a file that
  // shrank after it was sized is an error, not a string padded with zeros.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

BenchFile MakeBenchFile(const std::string& directory, const std::string& label, std::string bytes) {
  BenchFile file;
  file.label = label;
  file.path = directory + "/" + FileNameFor(label);
  file.pristine = std::move(bytes);
  // Needs `pristine` filled in first, as it parses those bytes and not the file, which does not
  // exist until Restore creates it.
  DescribeVariations(&file);
  Restore(file);
  return file;
}

std::vector<BenchFile> MakeCorpusBenchFiles(const std::string& directory,
                                            const std::string& corpus_directory) {
  std::vector<std::filesystem::path> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_directory)) {
    if (entry.path().extension() == ".cfg") corpus.push_back(entry.path());
  }
  // A directory iterator gives no particular order; sorting keeps the files in the same sequence
  // from run to run.
  std::sort(corpus.begin(), corpus.end());
  std::vector<BenchFile> files;
  for (const auto& path : corpus) {
    files.push_back(MakeBenchFile(directory, "corpus/" + path.stem().string().substr(0, 2),
                                  ReadFileBytes(path.string())));
  }
  return files;
}

BenchFile MakeGeneratedBenchFile(const std::string& directory, int variations,
                                 LineEnding line_ending) {
  std::string label = "generated/" + std::to_string(variations) +
                      (line_ending == LineEnding::kLf ? "-lf" : "-crlf");
  return MakeBenchFile(directory, label, GenerateAircraftConfig(variations, line_ending));
}

std::vector<BenchFile> MakeAllBenchFiles(const std::string& directory,
                                         const std::string& corpus_directory,
                                         const std::vector<int>& generated_sizes) {
  std::vector<BenchFile> files = MakeCorpusBenchFiles(directory, corpus_directory);
  for (int size : generated_sizes) {
    files.push_back(MakeBenchFile(directory, "generated/" + std::to_string(size),
                                  GenerateAircraftConfig(size)));
  }
  return files;
}

void Restore(const BenchFile& file) {
  // Written and flushed before the measured call starts: a rewritten file's
  // own write-back, still under way, would otherwise compete with the call's
  // flush, and a slower call would meet more of it than a quicker one.
  int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot restore " + file.path);
  size_t done = 0;
  // write may take fewer bytes than it was offered, so the loop carries on from `done`. An error
  // ends it early, and the size comparison below catches that.
  while (done < file.pristine.size()) {
    ssize_t count = ::write(fd, file.pristine.data() + done, file.pristine.size() - done);
    if (count <= 0) break;
    done += static_cast<size_t>(count);
  }
  bool flushed = done == file.pristine.size() && ::fsync(fd) == 0;
  // close stands first in the condition so that it runs even when the write or the flush has
  // failed; the other way round, the descriptor would leak.
  if (::close(fd) != 0 || !flushed) throw std::runtime_error("cannot restore " + file.path);
}

}  // namespace fltsim::bench
