/*
 * Sorts a command's words into positional values, valued options and flags in one left-to-right
 * pass, checking each option against the caller's specs. The first word that does not fit throws
 * UsageError, so no partly filled result gets out. The accessors read what that pass stored; the
 * positional checks return references into the object, which must outlive their use.
 */
#include "arguments.h"

#include <algorithm>

namespace fltsim::cli {

Arguments Arguments::Parse(const std::vector<std::string>& words,
                           const std::vector<OptionSpec>& options) {
  Arguments parsed;
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An empty word and a lone "-" are too short to be options and count as positional.
    if (options_ended || word.size() < 2 || word[0] != '-') {
      parsed.positional_.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      parsed.help_ = true;
      continue;
    }
    if (word.rfind("--", 0) != 0) throw UsageError("unknown option " + word);
    std::string name = word.substr(2);
    std::optional<std::string> inline_value;
    // Cuts at the first '=': "--title=a=b" gives the name "title" and the value "a=b". "--title="
    // gives an empty value, which still counts as given.
    if (size_t equals = name.find('='); equals != std::string::npos) {
      inline_value = name.substr(equals + 1);
      name.resize(equals);
    }
    auto option = std::find_if(options.begin(), options.end(),
                             [&](const OptionSpec& o) { return o.name == name; });
    if (option == options.end()) throw UsageError("unknown option --" + name);
    if (parsed.values_.count(name) != 0 || parsed.flags_.count(name) != 0) {
      throw UsageError("--" + name + " given twice");
    }
    if (!option->takes_value) {
      if (inline_value) throw UsageError("--" + name + " takes no value");
      parsed.flags_.insert(name);
      continue;
    }
    if (inline_value) {
      parsed.values_[name] = *inline_value;
    } else if (i + 1 < words.size()) {
      // Takes the next word whatever it looks like, even one starting with a dash, and moves i
      // past it.
      parsed.values_[name] = words[++i];
    } else {
      throw UsageError("--" + name + " needs a value");
    }
  }
  return parsed;
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

const std::vector<std::string>& Arguments::Positional(const std::vector<std::string>& names) const {
  if (positional_.size() != names.size()) {
    std::string expected;
    for (const std::string& name : names) expected += (expected.empty() ? "" : " ") + name;
    throw UsageError("expects " + expected + " (" + std::to_string(names.size()) +
                     " argument" + (names.size() == 1 ? "" : "s") + "), got " +
                     std::to_string(positional_.size()));
  }
  return positional_;
}

const std::vector<std::string>& Arguments::OneOrMore(const std::string& name) const {
  if (positional_.empty()) throw UsageError("expects " + name + "...");
  return positional_;
}

}  // namespace fltsim::cli
