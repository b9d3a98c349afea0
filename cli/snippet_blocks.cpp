#include "snippet_blocks.h"

#include <optional>

#include "core_api/reading_rules.h"
#include "core_api/variations.h"

namespace fltsim::cli {
namespace {

// rfind with position 0 tests only the start of the folded name, so [FLTSIM.12] passes and
// [general] does not.
bool IsVariationHeader(std::string_view line) {
  std::string_view name;
  return ini::ParseHeader(ini::TrimBlanks(line), &name) &&
         ini::FoldName(name).rfind("fltsim.", 0) == 0;
}

// A line authors write between a block's keys to sign or explain it: a
// ";" comment, or a "//" or "#" line. The profile rules read the last two as
// keys without a value, which the simulator ignores; here they neither end
// the block nor go into it.
bool IsNoteLine(std::string_view line) {
  std::string_view trimmed = ini::TrimBlanks(line);
  return ini::IsCommentLine(trimmed) || trimmed.rfind("//", 0) == 0 || trimmed.rfind('#', 0) == 0;
}

Status Refused(const std::string& source, size_t line, const std::string& reason) {
  return Status::Invalid(source + ":" + std::to_string(line) + ": " + reason);
}

}  // namespace

Status FindBlocks(std::string_view text, const std::string& source,
                  std::vector<SnippetBlock>* blocks) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  size_t number = 0;
  std::string_view line;
  bool have_line = false;  // `line` is a header still to be handled
  while (have_line || !text.empty()) {
    if (!have_line) {
      line = ini::NextLine(&text);
      ++number;
    }
    have_line = false;
    if (!IsVariationHeader(line)) continue;
    SnippetBlock block{source, number, {}, false};
    std::string body;  // the key lines, CR LF between them, as a section holds them
    while (!text.empty()) {
      std::string_view next = ini::NextLine(&text);
      ++number;
      if (ini::IsBlankLine(next) || IsNoteLine(next)) continue;
      std::string_view key;
      std::string_view value;
      if (!ini::ParseKeyLine(next, &key, &value)) {
        line = next;  // a header starts the next block; prose ends this one
        have_line = true;
        break;
      }
      if (key.empty()) return Refused(source, number, "a line with no key before the \"=\"");
      if (key.front() == '[') {
        return Refused(source, number, "the key \"" + std::string(key) + "\" cannot be stored");
      }
      if (!body.empty()) body += "\r\n";
      body += ini::TrimBlanks(next);
    }
    std::optional<CachedEntry> entry = body.empty() ? std::nullopt : ReadVariation(body);
    if (!entry) return Refused(source, block.line, "the block holds no key=value line");
    block.entry = std::move(*entry);
    if (block.entry.title().empty()) return Refused(source, block.line, "the block has no title");
    blocks->push_back(std::move(block));
  }
  return Status::Ok();
}

bool IsWholeAircraftFile(std::string_view file_name, std::string_view text) {
  std::string name = ini::FoldName(file_name);
  if (name == "aircraft.cfg" || name == "sim.cfg") return true;
  while (!text.empty()) {
    std::string_view header;
    if (ini::ParseHeader(ini::TrimBlanks(ini::NextLine(&text)), &header) &&
        ini::NamesEqual(header, "general")) {
      return true;
    }
  }
  return false;
}

}  // namespace fltsim::cli
