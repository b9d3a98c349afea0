#include "zip_archive.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "ini/line_rules.h"
#include "path_text.h"

namespace fltsim::cli {
namespace {

struct CloseArchive {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct CloseEntry {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The kinds of a Unix mode in the external attributes (stat's S_IFMT).
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kRegularFile = 0100000;
constexpr uint32_t kDirectory = 0040000;

struct Entry {
  zip_uint64_t index = 0;
  std::vector<std::string> parts;  // the checked path, one name a part
  bool directory = false;
  uint64_t size = 0;
};

// The parts of an entry's name, or an empty vector with *reason set. Both
// slashes separate parts: archives made on Windows use either.
std::vector<std::string> SafeParts(std::string_view name, std::string* reason) {
  std::vector<std::string> parts;
  if (name.empty() || name.front() == '/' || name.front() == '\\') {
    *reason = "an absolute path";
    return {};
  }
  if (name.find(':') != std::string_view::npos) {
    *reason = "a drive letter or a colon";
    return {};
  }
  size_t begin = 0;
  while (begin <= name.size()) {
    size_t end = name.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(begin, end - begin);
    if (part == "..") {
      *reason = "a \"..\" part";
      return {};
    }
    if (!part.empty() && part != ".") parts.emplace_back(part);
    begin = end + 1;
  }
  if (parts.empty()) *reason = "no name";
  return parts;
}

Status Refuse(const std::string& path, const std::string& reason) {
  return Status::Invalid(path + ": refused, nothing unpacked: " + reason);
}

Status ListEntries(const std::string& path, zip_t* archive, std::vector<Entry>* entries) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return Refuse(path, "cannot read its list of entries");
  if (static_cast<uint64_t>(count) > kMaxArchiveEntries) {
    return Refuse(path, "it holds " + std::to_string(count) + " entries, more than the " +
                            std::to_string(kMaxArchiveEntries) + " a repaint may hold");
  }
  uint64_t total = 0;
  std::set<std::string> seen;  // folded, as the simulator's file system compares
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      return Refuse(path, "cannot read entry " + std::to_string(i));
    }
    std::string name = stat.name;
    std::string reason;
    Entry entry;
    entry.index = i;
    entry.parts = SafeParts(name, &reason);
    if (entry.parts.empty()) return Refuse(path, "the entry \"" + name + "\" has " + reason);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) != 0) {
      return Refuse(path, "cannot read the attributes of \"" + name + "\"");
    }
    entry.directory = name.back() == '/' || name.back() == '\\';
    uint32_t type = system == ZIP_OPSYS_UNIX ? (attributes >> 16) & kTypeMask : 0;
    if (type == kDirectory) entry.directory = true;
    if (type != 0 && type != kRegularFile && type != kDirectory) {
      return Refuse(path, "the entry \"" + name + "\" is a symbolic link or a device");
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
        stat.encryption_method != ZIP_EM_NONE) {
      return Refuse(path, "the entry \"" + name + "\" is encrypted");
    }
    entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    total += entry.size;
    if (total > kMaxArchiveBytes) {
      return Refuse(path, "it unpacks to more than " + std::to_string(kMaxArchiveBytes >> 30) +
                              " GiB");
    }
    std::string key;
    for (const std::string& part : entry.parts) key += ini::FoldName(part) + "/";
    if (!seen.insert(key).second && !entry.directory) {
      return Refuse(path, "the entry \"" + name + "\" appears twice");
    }
    entries->push_back(std::move(entry));
  }
  return Status::Ok();
}

std::filesystem::path Target(const std::filesystem::path& into, const Entry& entry) {
  std::filesystem::path target = into;
  for (const std::string& part : entry.parts) target /= std::filesystem::u8path(part);
  return target;
}

Status UnpackFile(const std::string& path, zip_t* archive, const Entry& entry,
                  const std::filesystem::path& target, uint64_t* written) {
  std::unique_ptr<zip_file_t, CloseEntry> in(zip_fopen_index(archive, entry.index, 0));
  if (!in) return Status::Invalid(path + ": cannot read an entry: " + zip_strerror(archive));
  std::unique_ptr<std::FILE, CloseFile> out(OpenPath(target, "wb"));
  if (!out) return Status::IoError("cannot write " + PathText(target));
  std::vector<char> buffer(1 << 16);
  uint64_t entry_bytes = 0;
  for (;;) {
    zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
    if (got < 0) return Status::Invalid(path + ": a damaged entry: " + zip_file_strerror(in.get()));
    if (got == 0) break;
    entry_bytes += static_cast<uint64_t>(got);
    *written += static_cast<uint64_t>(got);
    if (entry_bytes > entry.size || *written > kMaxArchiveBytes) {
      return Refuse(path, "an entry holds more than the archive says");
    }
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out.get()) !=
        static_cast<size_t>(got)) {
      return Status::IoError("cannot write " + PathText(target) + " (is the disk full?)");
    }
  }
  if (std::fclose(out.release()) != 0) return Status::IoError("cannot write " + PathText(target));
  return Status::Ok();
}

}  // namespace

bool ZipSupported() { return true; }

Status UnpackZip(const std::string& path, const std::filesystem::path& into) {
  int error = 0;
  std::unique_ptr<zip_t, CloseArchive> archive(
      zip_open(Utf8PathText(TextPath(path)).c_str(), ZIP_RDONLY, &error));
  if (!archive) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    std::string message = path + ": not a readable .zip archive: " + zip_error_strerror(&reason);
    zip_error_fini(&reason);
    return Status::Invalid(message);
  }
  std::vector<Entry> entries;
  if (Status listed = ListEntries(path, archive.get(), &entries); !listed.ok()) return listed;
  uint64_t written = 0;
  for (const Entry& entry : entries) {
    std::filesystem::path target = Target(into, entry);
    std::error_code failed;
    std::filesystem::create_directories(entry.directory ? target : target.parent_path(), failed);
    if (failed) return Status::IoError("cannot unpack " + path + ": " + failed.message());
    if (entry.directory) continue;
    if (Status unpacked = UnpackFile(path, archive.get(), entry, target, &written);
        !unpacked.ok()) {
      return unpacked;
    }
  }
  return Status::Ok();
}

}  // namespace fltsim::cli
