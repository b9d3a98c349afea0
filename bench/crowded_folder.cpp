#include "crowded_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "report_format.h"

namespace fltsim::bench {
namespace {

void FillWithEmptyFiles(const std::string& directory, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/neighbour-%06d", i);
    int fd = ::open((directory + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + directory + name);
    ::close(fd);
  }
  // Written out before anything is measured: 100,000 new entries' write-back
  // would otherwise land on whichever calls come first.
  int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0 || ::syncfs(directory_fd) != 0) {
    throw std::runtime_error("cannot sync " + directory);
  }
  ::close(directory_fd);
}

}  // namespace

FolderComparison CompareFolders(const std::string& scratch, const BenchFile& file,
                                std::string_view operation, int neighbours, int repetitions,
                                FloorOutputs* outputs) {
  std::string crowded_directory = scratch + "/crowded";
  std::string alone_directory = scratch + "/alone";
  std::filesystem::create_directory(crowded_directory);
  std::filesystem::create_directory(alone_directory);
  std::cerr << "first calls: " << file.label << " beside " << neighbours << " files\n";
  FillWithEmptyFiles(crowded_directory, neighbours);
  BenchFile crowded = MakeBenchFile(crowded_directory, file.label, file.pristine);
  BenchFile alone = MakeBenchFile(alone_directory, file.label, file.pristine);

  FolderComparison comparison;
  comparison.neighbours = neighbours;
  std::vector<FirstCallSummary> summaries =
      MeasureAlternatingFirstCalls({&crowded, &alone}, operation, repetitions, outputs);
  comparison.crowded = summaries[0];
  comparison.alone = summaries[1];
  comparison.crowded.file = file.label + " beside " + FormatCount(neighbours) + " files";
  comparison.alone.file = file.label + " alone in its folder";
  // Not left for the scratch directory's removal alone: the folder is large
  // and the rest of the run should not share the disk with its deletion.
  std::filesystem::remove_all(crowded_directory);
  return comparison;
}

}  // namespace fltsim::bench
