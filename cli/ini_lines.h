// Walking an INI text's headers and key lines with their line numbers, by
// the core's reading rules: for the command's own reports on a file, which
// name lines the way an editor counts them.
#ifndef FLTSIM_CLI_INI_LINES_H
#define FLTSIM_CLI_INI_LINES_H

#include <cstddef>
#include <string_view>

#include "core_api/reading_rules.h"

namespace fltsim::cli {

// Calls `header(name, line)` for each section header of `text` and
// `key(key, value, line)` for each "name = value" line with a name, lines
// numbered from 1 as the core splits them (a UTF-8 byte-order mark at the
// start skipped).
template <typename Header, typename Key>
void VisitHeadersAndKeys(std::string_view text, Header&& header, Key&& key) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (size_t number = 1; !text.empty(); ++number) {
    std::string_view line = ini::NextLine(&text);
    std::string_view name;
    std::string_view value;
    if (ini::ParseHeader(line, &name)) {
      header(name, number);
    } else if (ini::ParseKeyLine(line, &name, &value) && !name.empty()) {
      key(name, value, number);
    }
  }
}

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_INI_LINES_H
