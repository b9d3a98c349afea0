// What `fltsim import` takes from its sources: the variation blocks, and the
// texture and model folders that go with them.
//
// A source is a text file (its blocks only), a folder, or a .zip archive,
// which is unpacked into the import's staging folder beside the aircraft
// (folder_install.h) and read as a folder.
// In a folder, every .cfg, .txt and .ini file outside texture.* and model.*
// folders is read for blocks. A block's texture.T folder (T its texture) is
// the one beside the file that held it, else the only one of that name in
// the source; it must exist. Its model.M folder is copied when the source
// has one.
#ifndef FLTSIM_CLI_IMPORT_SOURCES_H
#define FLTSIM_CLI_IMPORT_SOURCES_H

#include <filesystem>
#include <string>
#include <vector>

#include "core_api/basics.h"
#include "snippet_blocks.h"

namespace fltsim::cli {

struct FolderCopy {
  std::filesystem::path from;
  std::string name;         // texture.T or model.M: one name, checked to stay beside the file
  std::string shown;        // where it comes from, for messages
  bool in_staging = false;  // unpacked from an archive: moved, not copied
};

struct ImportSources {
  std::vector<SnippetBlock> blocks;
  // The variations of a whole aircraft.cfg that the target has already:
  // the aircraft's own, left as they are (their folders are not needed).
  std::vector<SnippetBlock> skipped;
  std::vector<FolderCopy> folders;  // each name once
};

// Whether any source is a folder or an archive, whose import needs a
// staging folder.
bool NeedsStaging(const std::vector<std::string>& sources);

// Reads every source; archives are unpacked into numbered folders inside
// `unpack_into`, which must exist when a source is an archive. Fails,
// naming the source and line, on a bad block, a texture or model value that
// names no single folder, a missing texture folder, a folder holding a
// symbolic link, or two blocks with one title. A block of a whole
// aircraft.cfg titled as one of `present_titles` (the target's; empty for
// --replace) is skipped.
Status GatherSources(const std::vector<std::string>& sources,
                     const std::filesystem::path& unpack_into,
                     const std::vector<std::string>& present_titles, ImportSources* gathered);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_IMPORT_SOURCES_H
