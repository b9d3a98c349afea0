#include "crowded_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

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
}

}  // namespace

FolderComparison CompareFolders(const std::string& scratch, const BenchFile& file,
                                std::string_view operation, int neighbours, int repetitions) {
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
  comparison.crowded = MeasurePairedFirstCalls(crowded, operation, repetitions);
  comparison.alone = MeasurePairedFirstCalls(alone, operation, repetitions);
  comparison.crowded.file = file.label + " beside " + std::to_string(neighbours) + " files";
  comparison.alone.file = file.label + " alone in its folder";
  // Not left for the scratch directory's removal alone: the folder is large
  // and the rest of the run should not share the disk with its deletion.
  std::filesystem::remove_all(crowded_directory);
  return comparison;
}

}  // namespace fltsim::bench
