/*
 * Creates a randomly named directory, writes the contents to an aircraft.cfg inside it and deletes
 * both with the object. Create sets directory_ as soon as the directory exists, and the destructor
 * removes what it names, so a failure in a later step leaves nothing for the caller to clear up.
 */
#include "scratch_copy.h"

#include <random>
#include <system_error>
#include <vector>

#include "core_api/file_services.h"
#include "path_text.h"

namespace fltsim::cli {

ScratchCopy::~ScratchCopy() {
  if (directory_.empty()) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

Status ScratchCopy::Create(std::string_view contents, const std::filesystem::path& in) {
  std::error_code error;
  std::filesystem::path base = in.empty() ? std::filesystem::temp_directory_path(error) : in;
  if (error) return Status::IoError("no temporary directory: " + error.message());
  std::random_device seed;
  std::mt19937_64 random(seed());
  // A fresh name that nobody else holds: create_directory fails on one that
  // exists, so a clash just draws again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("fltsim-dry-run-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, error)) {
      directory_ = candidate;
      break;
    }
    if (error) return Status::IoError("cannot create a temporary directory: " + error.message());
  }
  if (directory_.empty()) return Status::IoError("cannot create a temporary directory");
  if (Status named = CorePath(directory_ / "aircraft.cfg", &path_); !named.ok()) return named;
  return platform::ReplaceFileContents(path_.c_str(), {contents});
}

}  // namespace fltsim::cli
