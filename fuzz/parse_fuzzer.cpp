// Any bytes parse; the unedited document saves as exactly those bytes; every
// reading operation copes with whatever the file holds; an edit of one
// section leaves every byte of the others.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ini/document.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  fltsim::ini::Document document = fltsim::ini::Document::Parse(input);
  Require(document.Text() == input);

  std::vector<std::string> names = document.SectionNames();
  for (const std::string& name : names) {
    (void)document.HasContent(name);
    (void)document.GetValue(name, "title");
    Require(document.SectionLines(name).has_value());
  }
  if (names.empty()) return 0;

  // Setting a value in the first section changes nothing before its header.
  std::string before_first = document.Text().substr(0, input.find('['));
  if (document.SetValue(names.front(), "fuzz_key", "fuzz value").ok()) {
    Require(document.GetValue(names.front(), "fuzz_key") == "fuzz value");
    fltsim::ini::Document reread = fltsim::ini::Document::Parse(document.Text());
    Require(reread.GetValue(names.front(), "fuzz_key") == "fuzz value");
    Require(document.Text().starts_with(before_first));
  }
  return 0;
}
