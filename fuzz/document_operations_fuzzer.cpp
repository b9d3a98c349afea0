// A random sequence of edits on a document, checked against a plain model of
// what each edit means: the sections the sequence owns hold exactly the
// values the model says, in the document and after saving and parsing again;
// sections it never touched keep their lines.
//
// Input: a base text, a 0 byte, then the operations, three bytes each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ini/document.h"
#include "ini/line_rules.h"

namespace {

using fltsim::ini::Document;
using Model = std::map<std::string, std::map<std::string, std::string>>;

const char* const kSections[] = {"model.0", "model.1", "Model.2", "model.3"};
const char* const kKeys[] = {"title", "texture", "Sim", "atc_id"};

void Require(bool condition) {
  if (!condition) std::abort();
}

// A value that reads back as written: letters, digits and inner spaces.
std::string ValueFrom(uint8_t seed) {
  static const char kAlphabet[] = "abcXYZ019 .-_";
  std::string value = "v";
  for (int i = 0; i < seed % 7; ++i) value += kAlphabet[(seed + i * 31) % (sizeof kAlphabet - 1)];
  return value + std::to_string(seed);
}

// The model folds names as the engine does: ASCII case does not count.
std::string Fold(const std::string& name) { return fltsim::ini::FoldName(name); }

void CheckAgainst(const Document& document, const Model& model) {
  for (const char* section : kSections) {
    auto found = model.find(Fold(section));
    for (const char* key : kKeys) {
      std::optional<std::string> value = document.GetValue(section, key);
      if (found == model.end()) {
        Require(!document.SectionLines(section).has_value());
        continue;
      }
      auto entry = found->second.find(Fold(key));
      if (entry == found->second.end()) {
        Require(!value.has_value());
      } else {
        Require(value == entry->second);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  const uint8_t* split = data;
  while (split < end && *split != 0) ++split;
  std::string base(reinterpret_cast<const char*>(data), static_cast<size_t>(split - data));
  Document document = Document::Parse(base);

  // Sections of the base that the model would own make its answers unknown.
  std::vector<std::string> base_names = document.SectionNames();
  for (const std::string& name : base_names) {
    for (const char* section : kSections) {
      if (Fold(name) == Fold(section)) return 0;
    }
  }
  std::map<std::string, std::vector<std::string>> untouched;
  for (const std::string& name : base_names) {
    if (!untouched.count(Fold(name))) untouched[Fold(name)] = *document.SectionLines(name);
  }

  Model model;
  // A long sequence finds nothing a short one does not, and costs time.
  constexpr int kMostOperations = 64;
  int operations = 0;
  for (const uint8_t* op = split + (split < end ? 1 : 0);
       op + 3 <= end && operations++ < kMostOperations; op += 3) {
    std::string section = kSections[op[1] % 4];
    std::string key = kKeys[(op[1] / 4) % 4];
    switch (op[0] % 5) {
      case 0: {  // set one value
        std::string value = ValueFrom(op[2]);
        Require(document.SetValue(section, key, value).ok());
        model[Fold(section)][Fold(key)] = value;
        break;
      }
      case 1:  // remove the section
        Require(document.RemoveSection(section) == (model.erase(Fold(section)) == 1));
        break;
      case 2:    // replace the whole section with up to four keys, given at once
      case 3: {  // or as one text of checked lines (at least one line)
        bool as_text = op[0] % 5 == 3;
        std::vector<std::string> lines;
        std::map<std::string, std::string> keys;
        for (int k = 0; k < 4; ++k) {
          if ((op[2] >> k & 1) == 0 && !(as_text && k == 3 && lines.empty())) continue;
          std::string value = ValueFrom(static_cast<uint8_t>(op[2] + k));
          lines.push_back(std::string(kKeys[k]) + "=" + value);
          keys[Fold(kKeys[k])] = value;
        }
        if (as_text) {
          std::string text;
          for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += document.line_ending();
            text += lines[i];
          }
          Require(document.ReplaceSectionTextOfCheckedLines(section, text).ok());
        } else {
          std::vector<std::string_view> views(lines.begin(), lines.end());
          Require(document.ReplaceSection(section, views).ok());
        }
        model[Fold(section)] = keys;
        break;
      }
      default:  // save and parse again
        document = Document::Parse(document.Text());
        break;
    }
    CheckAgainst(document, model);
  }
  Document reread = Document::Parse(document.Text());
  CheckAgainst(reread, model);
  for (const auto& [name, lines] : untouched) {
    // The last line of the base may have gained the line ending it lacked.
    std::optional<std::vector<std::string>> now = reread.SectionLines(name);
    Require(now.has_value());
    Require(now->size() >= lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      Require((*now)[i] == lines[i] || i + 1 == lines.size());
  }
  return 0;
}
