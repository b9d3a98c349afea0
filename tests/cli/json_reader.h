// A strict reader for the JSON the fltsim program prints: the whole input
// must be one valid JSON value in valid UTF-8. Enough to check the output's
// shape and values, nothing more.
#ifndef FLTSIM_TESTS_CLI_JSON_READER_H
#define FLTSIM_TESTS_CLI_JSON_READER_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fltsim::testing {

struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's value, UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in the order written

  // The member `name`, or a null value when there is none.
  const Json& operator[](const std::string& name) const;
  bool Has(const std::string& name) const;
  const Json& operator[](size_t index) const { return items.at(index); }
};

// The value, or nullopt with *error set when `input` is not valid JSON.
std::optional<Json> ParseJson(const std::string& input, std::string* error);

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_CLI_JSON_READER_H
