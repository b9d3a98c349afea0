/*
 * Makes files that consist almost wholly of one description, and the operation that substitutes in
 * it. The section and key named in Replace must be those that MakeFile writes.
 */
#include "long_value.h"

#include <stdexcept>

#include "substitution/value_substitution.h"

namespace fltsim::bench {
namespace {

constexpr size_t kLongValueBytes = 5u * 1024 * 1024;
// Five bytes with one match of the searched text in each.
constexpr const char* kRepeated = "Tail ";
// Each match grows from three bytes to four, so a replacement cannot simply overwrite its match in
// place.
constexpr const char* kFind = "ail";
constexpr const char* kReplacement = "AILX";

void Nothing(const BenchFile&, OperationState*) {}

void Replace(const BenchFile& file, OperationState*) {
  Status status = ReplaceIniItem(file.path.c_str(), "fltsim.0", "description", kFind, kReplacement);
  if (!status.ok()) throw std::runtime_error("replace in a long value: " + status.message());
}

const Operation kReplaceInLongValue = {"ReplaceIniItem_long_value", Nothing, Replace};

// The value is built from whole units and may pass value_bytes by up to four bytes: 524,288 takes
// 104,858 units, which make 524,290 bytes.
BenchFile MakeFile(const std::string& directory, const std::string& label, size_t value_bytes) {
  std::string value;
  value.reserve(value_bytes);
  while (value.size() < value_bytes) value += kRepeated;
  return MakeBenchFile(directory, label,
                       "[general]\r\natc_type=Bench\r\n\r\n[fltsim.0]\r\ntitle=Long Value\r\n"
                       "texture=A\r\ndescription=" + value + "\r\n");
}

}  // namespace

std::vector<BenchFile> MakeLongValueFiles(const std::string& directory) {
  return {MakeFile(directory, "value/0.5MB", kLongValueBytes / 10),
          MakeFile(directory, "value/5MB", kLongValueBytes)};
}

const Operation& ReplaceInLongValue() { return kReplaceInLongValue; }

}  // namespace fltsim::bench
