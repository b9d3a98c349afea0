// POSIX: a path is its bytes, and the core takes them as they are.
#include "core_api/file_services.h"
#include "path_text.h"

namespace fltsim::cli {

std::filesystem::path TextPath(std::string_view text) { return std::filesystem::path(text); }

std::string PathText(const std::filesystem::path& path) { return path.native(); }

std::string GenericPathText(const std::filesystem::path& path) { return path.generic_string(); }

Status CorePath(const std::filesystem::path& path, std::string* text) {
  *text = path.native();
  return Status::Ok();
}

std::FILE* OpenPath(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

Status ReadPath(const std::filesystem::path& path, std::string* contents) {
  return platform::ReadWholeFile(path.c_str(), contents);
}

}  // namespace fltsim::cli
