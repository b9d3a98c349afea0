/*
 * Keeps a copy of a file under a backup name that is still free. KeepBackup reads the bytes and
 * passes KeepBackupAs a function that creates a new file from them. KeepBackupAs chooses the names
 * and learns from that call alone whether one is taken; any other failure ends the search and is
 * returned.
 */
#include "backup.h"

#include <filesystem>
#include <system_error>

#include "core_api/file_services.h"
#include "path_text.h"

namespace fltsim::cli {
namespace {

// Gives up after this many names taken in a row, which only a folder that
// someone keeps filling could cause.
constexpr int kMaxAttempts = 100;

// The highest N of the names FILE.bak.N beside the file; 0 when there is none.
unsigned long HighestBackupNumber(const std::filesystem::path& file) {
  const std::string prefix = PathText(file.filename()) + ".bak.";
  std::filesystem::path directory = file.parent_path();
  if (directory.empty()) directory = ".";
  unsigned long highest = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = PathText(it->path().filename());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    // Nine digits at most keep std::stoul from throwing: 999999999 fits a 32-bit unsigned long.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max(highest, std::stoul(digits));
  }
  return highest;
}

}  // namespace

Status KeepBackup(const std::string& path, std::string* kept_as) {
  std::string bytes;
  if (Status read = platform::ReadWholeFile(path.c_str(), &bytes); !read.ok()) return read;
  return KeepBackupAs(
      path,
      [&](const std::string& name) {
        return platform::CreateNewFile(name.c_str(), {bytes}, path.c_str());
      },
      kept_as);
}

Status KeepBackupAs(const std::string& path,
                    const std::function<Status(const std::string& name)>& create,
                    std::string* kept_as) {
  std::string name = path + ".bak";
  Status created = create(name);
  unsigned long number = 0;
  for (int attempt = 0; created.code() == Status::Code::kAlreadyExists && attempt < kMaxAttempts;
       ++attempt) {
    // Gaps are not filled: .bak.1 and .bak.3 give 4. The last number tried counts too, so each
    // attempt moves on even when the folder cannot be listed.
    number = std::max(number, HighestBackupNumber(TextPath(path))) + 1;
    name = path + ".bak." + std::to_string(number);
    created = create(name);
  }
  // On failure *kept_as keeps its old value.
  if (created.ok()) *kept_as = name;
  return created;
}

}  // namespace fltsim::cli
