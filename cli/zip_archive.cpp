#include "zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "archive_names.h"
#include "path_text.h"

namespace fltsim::cli {
namespace {

namespace fs = std::filesystem;

struct CloseArchive {
  // The archive is only read, so it is discarded rather than closed with zip_close, which would
  // try to write changes back.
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
  std::string name;                // as the archive spells it, for messages
  std::vector<std::string> parts;  // the checked path, one name a part
  bool directory = false;
  uint64_t size = 0;    // declared, unpacked
  uint64_t packed = 0;  // declared, but never more than the archive's size
};

Status Refuse(const std::string& path, const std::string& reason) {
  return Status::Invalid(path + ": refused, nothing unpacked: " + reason);
}

// One entry of the archive's list, or a reason in *reason.
Entry ReadEntry(zip_t* archive, zip_uint64_t index, uint64_t archive_size, std::string* reason) {
  Entry entry;
  entry.index = index;
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
    *reason = "cannot read entry " + std::to_string(index);
    return entry;
  }
  entry.name = stat.name;
  std::string unsafe;
  entry.parts = SafeParts(entry.name, &unsafe);
  if (entry.parts.empty()) {
    *reason = "the entry \"" + entry.name + "\" has " + unsafe;
    return entry;
  }
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    *reason = "cannot read the attributes of \"" + entry.name + "\"";
    return entry;
  }
  entry.directory = entry.name.back() == '/' || entry.name.back() == '\\';
  uint32_t type = system == ZIP_OPSYS_UNIX ? (attributes >> 16) & kTypeMask : 0;
  if (type == kDirectory) entry.directory = true;
  if (type != 0 && type != kRegularFile && type != kDirectory) {
    *reason = "the entry \"" + entry.name + "\" is a symbolic link or a device";
  } else if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
             stat.encryption_method != ZIP_EM_NONE) {
    *reason = "the entry \"" + entry.name + "\" is encrypted";
  }
  // Without a declared size, any byte is more than declared.
  entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  // Inflating cannot read more than the archive holds, whatever it says.
  entry.packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0
                     ? std::min<uint64_t>(stat.comp_size, archive_size)
                     : archive_size;
  return entry;
}

// The archive's list of entries, every check made on what it declares.
// Sizes are checked before packing, so the largest excess is the one named.
Status ListEntries(const std::string& path, zip_t* archive, uint64_t archive_size,
                   std::vector<Entry>* entries) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return Refuse(path, "cannot read its list of entries");
  if (static_cast<uint64_t>(count) > kMaxArchiveEntries) {
    return Refuse(path, "it holds " + std::to_string(count) + " entries, more than the " +
                            std::to_string(kMaxArchiveEntries) + " a repaint may hold");
  }
  ArchiveNames names;
  uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    std::string reason;
    Entry entry = ReadEntry(archive, i, archive_size, &reason);
    if (reason.empty()) reason = names.Add(entry.parts, entry.directory);
    if (reason.empty()) reason = SizePastLimits(entry.name, entry.size);
    if (!reason.empty()) return Refuse(path, reason);
    total += entry.size;  // each at most kMaxEntryBytes: no overflow
    entries->push_back(std::move(entry));
  }
  std::string reason = SizePastLimits("", total);
  for (size_t i = 0; i < entries->size() && reason.empty(); ++i) {
    const Entry& entry = (*entries)[i];
    reason = PackingPastLimits(entry.name, entry.size, entry.packed);
  }
  if (reason.empty()) reason = PackingPastLimits("", total, archive_size);
  return reason.empty() ? Status::Ok() : Refuse(path, reason);
}

// What an unpack made, removed again unless it is kept: only that, never
// what was in the folder before.
class MadeFiles {
 public:
  ~MadeFiles() {
    if (kept_) return;
    std::error_code ignored;
    // Newest first: a folder is empty by the time its turn comes.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
  }
  void Made(const fs::path& path) { made_.push_back(path); }
  void Keep() { kept_ = true; }

 private:
  std::vector<fs::path> made_;
  bool kept_ = false;
};

// Makes each folder of `parts[0, count)` under `into` that is not there.
Status MakeFolders(const std::string& path, const fs::path& into, const Entry& entry, size_t count,
                   std::set<fs::path>* folders, MadeFiles* made) {
  fs::path folder = into;
  for (size_t i = 0; i < count; ++i) {
    folder /= fs::u8path(entry.parts[i]);
    if (folders->count(folder) != 0) continue;
    std::error_code error;
    if (fs::create_directory(folder, error)) made->Made(folder);
    if (error) return Status::IoError("cannot unpack " + path + ": " + error.message());
    folders->insert(folder);
  }
  return Status::Ok();
}

// The running count of the bytes written, checked as they are written.
struct Written {
  uint64_t entry = 0;
  uint64_t total = 0;
};

Status UnpackFile(const std::string& path, zip_t* archive, uint64_t archive_size,
                  const Entry& entry, const fs::path& target, Written* written, MadeFiles* made) {
  std::unique_ptr<zip_file_t, CloseEntry> in(zip_fopen_index(archive, entry.index, 0));
  if (!in) return Status::Invalid(path + ": cannot read an entry: " + zip_strerror(archive));
  // "x": a file that is there already is never written over.
  std::unique_ptr<std::FILE, CloseFile> out(OpenPath(target, "wbx"));
  if (!out) return Status::IoError("cannot write " + PathText(target));
  made->Made(target);
  std::vector<char> buffer(1 << 16);
  written->entry = 0;
  for (;;) {
    zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
    if (got < 0) return Status::Invalid(path + ": a damaged entry: " + zip_file_strerror(in.get()));
    if (got == 0) break;
    written->entry += static_cast<uint64_t>(got);
    written->total += static_cast<uint64_t>(got);
    // The declared sizes were checked; the bytes themselves are, here,
    // before they are written.
    std::string reason;
    if (written->entry > entry.size) {
      reason = "the entry \"" + entry.name + "\" holds more than the archive says";
    }
    if (reason.empty()) reason = SizePastLimits(entry.name, written->entry);
    if (reason.empty()) reason = SizePastLimits("", written->total);
    if (reason.empty()) reason = PackingPastLimits(entry.name, written->entry, entry.packed);
    if (reason.empty()) reason = PackingPastLimits("", written->total, archive_size);
    if (!reason.empty()) return Refuse(path, reason);
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out.get()) !=
        static_cast<size_t>(got)) {
      return Status::IoError("cannot write " + PathText(target) + " (is the disk full?)");
    }
  }
  if (std::fclose(out.release()) != 0) return Status::IoError("cannot write " + PathText(target));
  return Status::Ok();
}

Status OpenArchive(const std::string& path, std::unique_ptr<zip_t, CloseArchive>* archive) {
  int error = 0;
  archive->reset(zip_open(Utf8PathText(TextPath(path)).c_str(), ZIP_RDONLY, &error));
  if (*archive) return Status::Ok();
  zip_error_t reason;
  zip_error_init_with_code(&reason, error);
  std::string message = path + ": not a readable .zip archive: " + zip_error_strerror(&reason);
  zip_error_fini(&reason);
  return Status::Invalid(message);
}

}  // namespace

bool ZipSupported() { return true; }

Status UnpackZip(const std::string& path, const fs::path& into) {
  std::unique_ptr<zip_t, CloseArchive> archive;
  if (Status opened = OpenArchive(path, &archive); !opened.ok()) return opened;
  std::error_code size_error;
  uint64_t archive_size = fs::file_size(TextPath(path), size_error);
  if (size_error) return Status::IoError(path + ": " + size_error.message());
  std::vector<Entry> entries;
  if (Status listed = ListEntries(path, archive.get(), archive_size, &entries); !listed.ok()) {
    return listed;
  }
  MadeFiles made;
  std::set<fs::path> folders;  // made or found already
  Written written;
  for (const Entry& entry : entries) {
    size_t folder_parts = entry.directory ? entry.parts.size() : entry.parts.size() - 1;
    if (Status ready = MakeFolders(path, into, entry, folder_parts, &folders, &made); !ready.ok()) {
      return ready;
    }
    if (entry.directory) continue;
    fs::path target = into;
    for (const std::string& part : entry.parts) target /= fs::u8path(part);
    if (Status unpacked =
            UnpackFile(path, archive.get(), archive_size, entry, target, &written, &made);
        !unpacked.ok()) {
      return unpacked;
    }
  }
  made.Keep();
  return Status::Ok();
}

}  // namespace fltsim::cli
