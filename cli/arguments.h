// The arguments of one command: positional values, options with a value
// (--name VALUE or --name=VALUE) and flags (--name). "--" ends the options,
// so a FIND text may start with a dash.
#ifndef FLTSIM_CLI_ARGUMENTS_H
#define FLTSIM_CLI_ARGUMENTS_H

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace fltsim::cli {

// A command line that cannot be run as written; the command exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  std::string name;  // without the leading "--"
  bool takes_value;
};

class Arguments {
 public:
  // Throws UsageError for an unknown option, a missing value or an option
  // given twice. "--help" and "-h" are always accepted.
  static Arguments Parse(const std::vector<std::string>& words,
                         const std::vector<OptionSpec>& options);

  bool help() const { return help_; }
  bool flag(const std::string& name) const { return flags_.count(name) != 0; }
  std::optional<std::string> value(const std::string& name) const;
  const std::map<std::string, std::string>& values() const { return values_; }

  // The positional values, after checking that there are exactly as many as
  // `names` lists (e.g. {"FILE", "TITLE"}); throws UsageError otherwise.
  const std::vector<std::string>& Positional(const std::vector<std::string>& names) const;
  // All positional values, for a command that takes a variable number.
  const std::vector<std::string>& positional() const { return positional_; }

  // One or more positional values, all of the kind `name` (e.g. "PATH");
  // throws UsageError when there is none.
  const std::vector<std::string>& OneOrMore(const std::string& name) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  bool help_ = false;
};

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_ARGUMENTS_H
