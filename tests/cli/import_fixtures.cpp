/*
 * Builds a small repaint folder on disk, lists a folder tree as archive items, and writes such
 * items to a .zip with libzip. The list from FolderItems can go straight into WriteZip, or be
 * changed first to get an archive that no plain folder would give. RepaintKeys repeats by hand the
 * values in the readme that MakeRepaintFolder writes, so an edit to one needs the same edit in the
 * other. TreeSnapshot turns a tree into a map, so two states of a disk compare with ==.
 */
#include "cli/import_fixtures.h"

#include "support/temp_dir.h"

#ifdef FLTSIM_TEST_ZIP
#include <zip.h>
#endif

namespace fltsim::testing {

namespace fs = std::filesystem;

void MakeRepaintFolder(const fs::path& folder) {
  fs::create_directories(folder / "texture.polar");
  fs::create_directories(folder / "texture.sunset" / "panel");
  WriteBytes((folder / "texture.polar" / "skylark_t.dds").string(), "polar bytes");
  WriteBytes((folder / "texture.sunset" / "skylark_t.dds").string(), "sunset bytes");
  WriteBytes((folder / "texture.sunset" / "panel" / "gauge.bmp").string(), "gauge");
  // The second block has an upper-case header, a quoted title and a line of prose right after its
  // last key. RepaintKeys expects that title without quotes, and neither the prose nor the
  // painter's note.
  WriteBytes((folder / "readme.txt").string(),
             "Polar and Sunset repaints for the Corvid Skylark 200.\r\n"
             "Copy the texture folders and paste this into aircraft.cfg:\r\n"
             "\r\n"
             "[fltsim.x]\r\n"
             "title=Corvid Skylark 200 Polar\r\n"
             "sim=skylark200\r\n"
             "texture=polar\r\n"
             "; the painter's note\r\n"
             "atc_heavy=0\r\n"
             "isUserSelectable=1\r\n"
             "\r\n"
             "[FLTSIM.XX]\r\n"
             "title=\"Corvid Skylark 200 Sunset\"\r\n"
             "sim=skylark200\r\n"
             "texture=sunset\r\n"
             "visual_damage=1\r\n"
             "Enjoy, and fly safe! Renumber the XX yourself.\r\n");
}

std::map<std::string, std::map<std::string, std::string>> RepaintKeys() {
  return {{kPolarTitle,
           {{"title", kPolarTitle}, {"sim", "skylark200"}, {"texture", "polar"},
            {"atc_heavy", "0"}, {"isUserSelectable", "1"}}},
          {kSunsetTitle,
           {{"title", kSunsetTitle}, {"sim", "skylark200"}, {"texture", "sunset"},
            {"visual_damage", "1"}}}};
}

std::vector<ZipItem> FolderItems(const fs::path& folder) {
  std::vector<ZipItem> items;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The generic form has forward slashes on every platform, as .zip names need:
    // "texture.sunset/panel/gauge.bmp".
    std::string name = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory()) {
      // The final slash with mode 0 makes WriteZip add a folder entry, so empty folders survive
      // too.
      items.push_back({name + "/", "", 0});
    } else {
      items.push_back({name, ReadBytes(entry.path().string()), 0});
    }
  }
  return items;
}

bool WriteZip(const std::string& path, const std::vector<ZipItem>& items) {
#ifdef FLTSIM_TEST_ZIP
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  for (const ZipItem& item : items) {
    zip_int64_t index = -1;
    if (!item.name.empty() && item.name.back() == '/' && item.unix_mode == 0) {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The last argument 0 leaves the bytes owned by `items`. libzip reads them only in
      // zip_close, so they must stay alive and unchanged until then.
      zip_source_t* source =
          zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
      index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      // A successful add hands the source to the archive; only after a failed one is it still ours
      // to free.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      zip_discard(archive);
      return false;
    }
    if (item.unix_mode != 0) {
      // The Unix mode sits in the upper 16 bits of the attributes: a link's 0120777 is 0xA1FF,
      // stored as 0xA1FF0000.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                       ZIP_OPSYS_UNIX, item.unix_mode << 16);
    }
  }
  return zip_close(archive) == 0;
#else
  (void)path;
  (void)items;
  return false;
#endif
}

std::map<std::string, std::string> TreeSnapshot(const fs::path& root) {
  std::map<std::string, std::string> snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    snapshot[name] = entry.is_regular_file() ? ReadBytes(entry.path().string()) : "(folder)";
  }
  return snapshot;
}

}  // namespace fltsim::testing
