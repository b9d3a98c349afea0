#include "entries/variation_sections.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "ini/line_rules.h"
#include "profile/profile.h"

namespace fltsim {

std::optional<int> ParseVariationNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "fltsim.";
  if (name.size() <= kPrefix.size() || !ini::NamesEqual(name.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  std::string_view digits = name.substr(kPrefix.size());
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(number);
}

std::vector<int> ListVariationNumbers(const profile::Edit& edit, bool* repeated) {
  std::vector<int> numbers;
  profile::VisitSectionNames(edit, [&numbers](std::string_view name) {
    if (std::optional<int> number = ParseVariationNumber(name)) numbers.push_back(*number);
  });
  // Nearly always in order already.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  size_t listed = numbers.size();
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (repeated != nullptr) *repeated = numbers.size() != listed;
  return numbers;
}

std::string VariationSectionName(int number) {
  // What "fltsim.%d" formats, without a printf per section: a rewrite names
  // every variation twice. Any int fits in a section name, and the name in
  // the string's own storage (no allocation).
  constexpr std::string_view kPrefix = "fltsim.";
  char name[kPrefix.size() + 11];  // an int's digits and sign
  std::memcpy(name, kPrefix.data(), kPrefix.size());
  char* end = std::to_chars(name + kPrefix.size(), name + sizeof name, number).ptr;
  return std::string(name, static_cast<size_t>(end - name));
}

}  // namespace fltsim
