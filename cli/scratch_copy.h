// A copy of a file in a private directory of its own, removed with the
// object. A dry run works on it, so the user's file is never touched.
#ifndef FLTSIM_CLI_SCRATCH_COPY_H
#define FLTSIM_CLI_SCRATCH_COPY_H

#include <filesystem>
#include <string>
#include <string_view>

#include "core_api/basics.h"

namespace fltsim::cli {

class ScratchCopy {
 public:
  ScratchCopy() = default;
  ~ScratchCopy();
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;

  // Creates the directory, inside `base` (empty: the temporary directory),
  // and writes `contents` into a file in it.
  Status Create(std::string_view contents, const std::filesystem::path& base = {});

  const std::string& path() const { return path_; }

 private:
  std::filesystem::path directory_;
  std::string path_;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_SCRATCH_COPY_H
