/*
 * Reduces values to the text used for matching; SameSimTitle tries the raw bytes first.
 */
#include "sim_value.h"

#include "core_api/reading_rules.h"

namespace fltsim::cli {

std::string SimValue(std::string_view value) {
  std::string_view text = ini::TrimBlanks(value);
  size_t from = 0;
  if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
    size_t close = text.find(text[0], 1);
    // For `"A;B" ; note` the search starts after the closing quote, giving A;B; an unclosed quote
    // leaves it at 0.
    if (close != std::string_view::npos) from = close + 1;
  }
  if (size_t semicolon = text.find(';', from); semicolon != std::string_view::npos) {
    text = ini::TrimBlanks(text.substr(0, semicolon));
  }
  return std::string(ini::TrimBlanks(ini::Unquote(text)));
}

bool SameSimTitle(std::string_view a, std::string_view b) {
  return a == b || SimValue(a) == SimValue(b);
}

}  // namespace fltsim::cli
