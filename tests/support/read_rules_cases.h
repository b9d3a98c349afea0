// The reading rules of aircraft.cfg as one table: each row a file, the
// section and key a host asks for, and what the platform's profile functions
// answer. The engine test and the export test read every row, so the builtin
// engine, the win32 implementation and the platform itself are held to the
// same answers.
#ifndef FLTSIM_TESTS_SUPPORT_READ_RULES_CASES_H
#define FLTSIM_TESTS_SUPPORT_READ_RULES_CASES_H

#include <optional>
#include <string>
#include <vector>

namespace fltsim::testing {

struct ReadRuleCase {
  const char* rule;      // what the row shows
  std::string file;      // the file's bytes
  const char* section;   // as the host asks for it
  const char* key;       // "title" or "texture": a field of the record
  // The value the platform reads; nullopt when it finds no such key.
  std::optional<std::string> value;
  int variations;  // the variation sections with content, as loading counts them
};

const std::vector<ReadRuleCase>& ReadRuleCases();

}  // namespace fltsim::testing

#endif  // FLTSIM_TESTS_SUPPORT_READ_RULES_CASES_H
