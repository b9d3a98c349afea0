// What every system shares of path_text.h.
#include "path_text.h"

namespace fltsim::cli {

std::string Utf8PathText(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

}  // namespace fltsim::cli
