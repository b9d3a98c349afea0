/*
 * Turns the sources of an import into blocks to install, blocks skipped as already present, and
 * folders to bring along. GatherSources takes the sources in order: a text file gives blocks only,
 * while a folder or an unpacked archive goes through GatherFolder. That walks the tree once,
 * reading texts and indexing folders by name, then finds the folders the remaining blocks name.
 * Repeated titles are dealt with after the last source, since a repeat can span two of them. The
 * first failure ends the work, and `gathered` may be partly filled by then.
 */
#include "import_sources.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "core_api/file_services.h"
#include "core_api/reading_rules.h"
#include "core_api/variations.h"
#include "json_writer.h"
#include "path_text.h"
#include "quoted_text.h"
#include "sim_value.h"
#include "zip_archive.h"

namespace fltsim::cli {

namespace fs = std::filesystem;

namespace {

// The limit is 16,777,216 bytes, and a file of exactly that size is still read.
constexpr uintmax_t kMaxTextBytes = uintmax_t{16} << 20;  // a readme, not a texture
// Depth counts from 0 for what lies directly in the root. A folder at depth 8 is indexed but not
// entered, so the deepest files read are those at depth 8.
constexpr int kMaxDepth = 8;

// Only the last path component is folded, so a folder is indexed by its own name wherever it lies
// in the tree.
std::string Folded(const fs::path& path) { return ini::FoldName(PathText(path.filename())); }

bool IsTextSource(const fs::path& path) {
  std::string extension = ini::FoldName(PathText(path.extension()));
  return extension == ".cfg" || extension == ".txt" || extension == ".ini";
}

// The dot is part of the test: texture.blue matches, while a plain folder named texture does not
// and is searched for text files like any other.
bool IsAssetFolder(const fs::path& path) {
  std::string name = Folded(path);
  return name.rfind("texture.", 0) == 0 || name.rfind("model.", 0) == 0;
}

// One folder source: the text files read, and every folder by folded name.
struct FolderTree {
  fs::path root;
  std::string shown;  // the source as the user gave it
  bool in_staging = false;  // an unpacked archive
  // One name can occur at several places in a tree, so this is a multimap and FindFolder decides
  // between the entries.
  std::multimap<std::string, fs::path> folders;
  std::vector<std::string> utf16_texts;  // shown names of the UTF-16 text files
};

// Gives messages a path in the user's terms instead of the staging folder's. With a.txt in the
// root, the source pack gives pack/a.txt and the archive source "pack.zip:" gives pack.zip:a.txt.
std::string Shown(const FolderTree& tree, const fs::path& path) {
  const char* separator = tree.shown.back() == ':' ? "" : "/";  // an archive's entries
  return tree.shown + separator + GenericPathText(path.lexically_relative(tree.root));
}

// What a source without a block says when it is UTF-16: the reason, which a
// "no block" would hide.
std::string Utf16Reason(const std::string& shown) {
  return shown + " is UTF-16 text, which fltsim does not read; save it as UTF-8 or ANSI text";
}

// Reads the blocks of one text file; *utf16 tells whether it is UTF-16 text
// (it then holds no block fltsim can read).
Status ReadText(const fs::path& path, const std::string& shown, std::vector<SnippetBlock>* blocks,
                bool* utf16) {
  std::error_code error;
  // An error here is not reported at once, because ReadPath then tries the file and its own
  // failure is what the user sees.
  uintmax_t size = fs::file_size(path, error);
  if (!error && size > kMaxTextBytes) {
    return Status::Invalid(shown + ": larger than a readme or aircraft.cfg can be");
  }
  std::string text;
  if (Status read = ReadPath(path, &text); !read.ok()) {
    return Status::IoError(shown + ": " + read.message());
  }
  *utf16 = ini::DetectTextEncoding(text) != ini::TextEncoding::kEightBit;
  if (*utf16) return Status::Ok();
  // FindBlocks appends to a list that may already hold other files' blocks. The old size marks
  // where this file's begin, so that whole_file is set on those alone.
  size_t before = blocks->size();
  if (Status found = FindBlocks(text, shown, blocks); !found.ok()) return found;
  bool whole = IsWholeAircraftFile(PathText(path.filename()), text);
  for (size_t i = before; i < blocks->size(); ++i) (*blocks)[i].whole_file = whole;
  return Status::Ok();
}

// Reads the text files of the tree; (*block_folders)[i] is the folder of
// the file that held block i.
Status WalkTree(FolderTree* tree, std::vector<SnippetBlock>* blocks,
                std::vector<fs::path>* block_folders) {
  std::error_code error;
  fs::recursive_directory_iterator it(tree->root, error);
  if (error) return Status::IoError(tree->shown + ": " + error.message());
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return Status::IoError(tree->shown + ": " + error.message());
    const fs::path& path = it->path();
    // symlink_status does not follow links, so a link counts as neither folder nor regular file
    // and is passed over.
    fs::file_status status = it->symlink_status(error);
    if (fs::is_directory(status)) {
      tree->folders.emplace(Folded(path), path);
      // The folder goes into the index first and is then closed to the walk, so an asset folder
      // can be found by name though no text inside it is read.
      if (IsAssetFolder(path) || it.depth() >= kMaxDepth) it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || !IsTextSource(path)) continue;
    bool utf16 = false;
    std::string shown = Shown(*tree, path);
    if (Status read = ReadText(path, shown, blocks, &utf16); !read.ok()) return read;
    if (utf16) tree->utf16_texts.push_back(shown);
    // Keeps the two lists in step: resize fills only the new places. If the first file gives 2
    // blocks and the second 3, entries 0 and 1 keep the first file's folder and 2 to 4 get the
    // second's. A file without blocks adds nothing.
    block_folders->resize(blocks->size(), path.parent_path());
  }
  return Status::Ok();
}

// Whether the block is one of a whole aircraft.cfg that the target has
// already.
bool IsPresent(const SnippetBlock& block, const std::vector<std::string>& present_titles) {
  // A block from a text to paste is never treated as present, even when the target has its title,
  // because the user may mean it to replace that variation.
  if (!block.whole_file) return false;
  std::string title = SimValue(block.entry.title());
  for (const std::string& present : present_titles) {
    if (SimValue(present) == title) return true;
  }
  return false;
}

// A texture or model value names one folder beside aircraft.cfg.
bool NamesOneFolder(std::string_view value) {
  // The value becomes the end of a folder name, so it must not bring in a path of its own. Blue
  // passes, while ../Other/Blue is refused for its separator and C:Blue for its colon.
  return !value.empty() && value != "." && value != ".." &&
         value.find_first_of("/\\:") == std::string_view::npos &&
         value.find('\0') == std::string_view::npos;
}

// The folder `name` beside `near`, else the only one in the tree; empty when
// there is none. Ambiguous is a failure.
Status FindFolder(const FolderTree& tree, const fs::path& near, const std::string& name,
                  fs::path* found) {
  std::string folded = ini::FoldName(name);
  auto [begin, end] = tree.folders.equal_range(folded);
  std::vector<fs::path> candidates;
  for (auto it = begin; it != end; ++it) {
    // A folder beside the text file wins at once, however many others share its name. Packages
    // with several aircraft, each with its own texture.blue, therefore resolve without ambiguity.
    if (it->second.parent_path() == near) {
      *found = it->second;
      return Status::Ok();
    }
    candidates.push_back(it->second);
  }
  if (candidates.size() > 1) {
    return Status::Invalid(tree.shown + ": several folders " + name + " (" +
                           Shown(tree, candidates[0]) + ", " + Shown(tree, candidates[1]) +
                           "); keep one");
  }
  *found = candidates.empty() ? fs::path() : candidates[0];
  // Finding nothing is Ok with an empty path, since only the caller knows whether the folder is
  // required.
  return Status::Ok();
}

// Nothing in a folder to copy may be a link: copied, it could point outside
// the aircraft's folder.
Status RefuseLinks(const FolderTree& tree, const fs::path& folder) {
  std::error_code error;
  // A failure to open the folder or to advance ends the loop with `error` set, and the test after
  // the loop reports it, so a folder that was only partly examined is not accepted.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
      return Status::Invalid(Shown(tree, it->path()) +
                             ": a symbolic link or special file; only files and folders are copied");
    }
  }
  if (error) return Status::IoError(Shown(tree, folder) + ": " + error.message());
  return Status::Ok();
}

// Records a folder to bring along under the name the block asked for, not the spelling on disk.
// The list spans all sources, so blocks that share a texture lead to one entry, and the first
// folder gathered under a name is the one kept.
Status AddFolder(const FolderTree& tree, const fs::path& from, const std::string& name,
                 ImportSources* gathered) {
  for (const FolderCopy& copy : gathered->folders) {
    if (ini::NamesEqual(copy.name, name)) return Status::Ok();  // another block's
  }
  if (Status links = RefuseLinks(tree, from); !links.ok()) return links;
  gathered->folders.push_back({from, name, Shown(tree, from), tree.in_staging});
  return Status::Ok();
}

// The tree is taken by value because WalkTree fills in its index, which is needed only during this
// call.
Status GatherFolder(FolderTree tree, const std::vector<std::string>& present_titles,
                    ImportSources* gathered) {
  std::vector<SnippetBlock> read;
  std::vector<fs::path> read_near;
  if (Status walked = WalkTree(&tree, &read, &read_near); !walked.ok()) return walked;
  std::vector<SnippetBlock> blocks;
  std::vector<fs::path> near;
  // Present blocks are set aside before any folder lookup, so a missing texture of a variation the
  // target already has cannot fail the import. `near` grows together with `blocks` to keep their
  // indexes matching.
  for (size_t i = 0; i < read.size(); ++i) {
    if (IsPresent(read[i], present_titles)) {
      gathered->skipped.push_back(std::move(read[i]));
    } else {
      blocks.push_back(std::move(read[i]));
      near.push_back(read_near[i]);
    }
  }
  // These tests look at `read`, not `blocks`: a source whose blocks were all skipped is fine and
  // simply adds none. UTF-16 texts matter only when no other file gave a block.
  if (read.empty() && !tree.utf16_texts.empty()) {
    return Status::Invalid(Utf16Reason(tree.utf16_texts.front()));
  }
  if (read.empty()) return Status::Invalid(tree.shown + ": no [fltsim.N] block in any .cfg, .txt or .ini file");
  constexpr size_t kTexture = EntryFieldIndex(&FltSimEntry::texture);
  constexpr size_t kModel = EntryFieldIndex(&FltSimEntry::model);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const SnippetBlock& block = blocks[i];
    for (size_t field : {kTexture, kModel}) {
      std::string value = SimValue(block.entry.value(field));
      // An empty value names no folder, so there is nothing to find or copy.
      if (value.empty()) continue;
      const char* kind = field == kTexture ? "texture" : "model";
      if (!NamesOneFolder(value)) {
        return Status::Invalid(block.where() + ": " + kind + "=" + value +
                               " does not name one folder beside aircraft.cfg");
      }
      std::string name = std::string(kind) + "." + value;
      fs::path from;
      if (Status found = FindFolder(tree, near[i], name, &from); !found.ok()) return found;
      if (from.empty()) {
        // A missing model folder is accepted, whereas a missing texture folder fails just below.
        if (field == kModel) continue;  // the aircraft's own model
        return Status::NotFound(block.where() + ": no folder " + name + " in " + tree.shown);
      }
      if (Status added = AddFolder(tree, from, name, gathered); !added.ok()) return added;
    }
  }
  // The blocks are moved out last, because the loop above still reads their values and places for
  // its messages.
  for (SnippetBlock& block : blocks) gathered->blocks.push_back(std::move(block));
  return Status::Ok();
}

// The extension alone decides, in any case; the contents are not looked at.
bool IsZip(const fs::path& path) { return ini::FoldName(PathText(path.extension())) == ".zip"; }

// Titles are compared by their SimValue, not their raw text. The map points into `blocks`, which
// must not change while it is in use; the pointer lets the message name both places.
Status RefuseSharedTitles(const std::vector<SnippetBlock>& blocks) {
  std::map<std::string, const SnippetBlock*> first;
  for (const SnippetBlock& block : blocks) {
    auto [it, inserted] = first.emplace(SimValue(block.entry.title()), &block);
    if (!inserted) {
      return Status::Invalid(block.where() + ": the title " + QuotedText(block.entry.title()) +
                             " is also the title of the block at " + it->second->where());
    }
  }
  return Status::Ok();
}

// A package that ships its whole aircraft.cfg and a readme with the block
// to paste holds the new variation twice: the block the readme gives is the
// one meant.
void DropRepeatsOfPastedBlocks(std::vector<SnippetBlock>* blocks) {
  // Only whole-file blocks are dropped. Two pasted blocks with one title, or two whole-file ones
  // without a pasted twin, both stay and are refused by RefuseSharedTitles.
  std::vector<std::string> pasted;
  for (const SnippetBlock& block : *blocks) {
    if (!block.whole_file) pasted.push_back(SimValue(block.entry.title()));
  }
  std::erase_if(*blocks, [&](const SnippetBlock& block) {
    return block.whole_file && std::find(pasted.begin(), pasted.end(),
                                         SimValue(block.entry.title())) != pasted.end();
  });
}

}  // namespace

// fs::status follows links, so a link to a folder counts as one. A source that does not exist
// gives false here and is reported later by GatherSources.
bool NeedsStaging(const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    std::error_code error;
    fs::path path = TextPath(source);
    fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status) || (fs::is_regular_file(status) && IsZip(path))) return true;
  }
  return false;
}

Status GatherSources(const std::vector<std::string>& sources, const fs::path& unpack_into,
                     const std::vector<std::string>& present_titles, ImportSources* gathered) {
  size_t archives = 0;
  for (const std::string& source : sources) {
    fs::path path = TextPath(source);
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
      if (Status read = GatherFolder({path, source, false, {}, {}}, present_titles, gathered); !read.ok()) return read;
    } else if (fs::is_regular_file(status) && IsZip(path)) {
      if (unpack_into.empty()) return Status::Invalid(source + ": no folder to unpack it into");
      // Numbering the folders 0, 1 and so on keeps apart archives that have the same file name.
      fs::path unpacked = unpack_into / std::to_string(archives++);
      // create_directory returns false for a folder that already exists, so an archive is unpacked
      // only into a folder made just now.
      if (!fs::create_directory(unpacked, error) || error) {
        return Status::IoError("cannot write in " + GenericPathText(unpack_into) + ": " +
                               error.message());
      }
      if (Status opened = UnpackZip(source, unpacked); !opened.ok()) return opened;
      // The colon ending the shown name tells Shown to add no slash, and the true flag marks the
      // folders as ones to move rather than copy.
      FolderTree tree{unpacked, source + ":", true, {}, {}};
      if (Status read = GatherFolder(std::move(tree), present_titles, gathered); !read.ok()) return read;
    } else if (fs::exists(status)) {
      size_t before = gathered->blocks.size();
      bool utf16 = false;
      if (Status read = ReadText(path, source, &gathered->blocks, &utf16); !read.ok()) return read;
      if (utf16) return Status::Invalid(Utf16Reason(source));
      // Counted before present blocks are taken out, so a file holding only variations the target
      // has is not reported as having none.
      if (gathered->blocks.size() == before) {
        return Status::Invalid(source + ": no [fltsim.N] block in it");
      }
      // The index advances only past a block that stays. If block 1 of 3 is erased, the former
      // block 2 moves to index 1 and is examined next.
      for (size_t i = before; i < gathered->blocks.size();) {
        if (!IsPresent(gathered->blocks[i], present_titles)) {
          ++i;
          continue;
        }
        gathered->skipped.push_back(std::move(gathered->blocks[i]));
        gathered->blocks.erase(gathered->blocks.begin() + static_cast<std::ptrdiff_t>(i));
      }
    } else {
      return Status::NotFound(source + ": no such file or folder");
    }
  }
  // The order matters: a whole aircraft.cfg and a readme that share a title would be refused as
  // duplicates if the repeats were not dropped first.
  DropRepeatsOfPastedBlocks(&gathered->blocks);
  return RefuseSharedTitles(gathered->blocks);
}

}  // namespace fltsim::cli
