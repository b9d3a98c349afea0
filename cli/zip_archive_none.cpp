// Builds without libzip (the Windows program): no .zip import.
#include "zip_archive.h"

namespace fltsim::cli {

bool ZipSupported() { return false; }

Status UnpackZip(const std::string& path, const std::filesystem::path&) {
  return Status::Unsupported(path + ": this fltsim was built without .zip support; unpack the "
                             "archive and import the folder");
}

}  // namespace fltsim::cli
