// The command's JSON reports: objects, arrays, strings, booleans and
// integers, written in order on one line. nlohmann-json writes every value;
// this class only puts them in their object or array.
//
// The file's text is 8-bit bytes in no declared encoding. Valid UTF-8 is
// passed through; any other byte above 0x7F is written as the character of
// the same number (its Latin-1 reading), so the output is always valid JSON.
#ifndef FLTSIM_CLI_JSON_WRITER_H
#define FLTSIM_CLI_JSON_WRITER_H

#include <string>
#include <string_view>
#include <vector>

namespace fltsim::cli {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);
  void String(std::string_view text);
  void Bool(bool value);
  void Integer(long long value);

  // Member shorthands inside an object.
  void Member(std::string_view name, std::string_view text) {
    Key(name);
    String(text);
  }
  void Member(std::string_view name, const char* text) { Member(name, std::string_view(text)); }
  void Member(std::string_view name, bool value) {
    Key(name);
    Bool(value);
  }

  // The document, with a final line break.
  std::string Finish() const { return out_ + "\n"; }

 private:
  void BeforeValue();

  std::string out_;
  std::vector<bool> first_in_scope_;  // one per open object or array
  bool after_key_ = false;
};

// `text` as a JSON string literal, quotes included: valid UTF-8 as it is,
// DEL and each byte that is not part of valid UTF-8 as the \u escape of its
// number (what AsJsonReadsBack gives, in ASCII); quotes, backslashes and
// control characters escaped as nlohmann writes them (\t, \b, \u0001).
std::string JsonQuote(std::string_view text);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_JSON_WRITER_H
