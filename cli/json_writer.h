// Just enough JSON output for the command's reports: objects, arrays,
// strings, booleans and integers, written in order.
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

// `text` as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);

// The text a JSON reader gets back from JsonQuote(text), as UTF-8: `text`
// with each byte that is not part of valid UTF-8 turned into the character
// of that number. A title copied from JSON output is matched through it.
std::string AsJsonReadsBack(std::string_view text);

// `text` in quotes for a plain message: each byte that is not part of valid
// UTF-8 shown as the character of that number, not as a JSON escape (a
// Latin-1 title reads "F-GÉTÉ", as the user typed it); quotes, backslashes
// and control characters escaped as in JSON, so that it reads unambiguously.
// Where the program's words are the system's 8-bit code page (Windows), its
// bytes are shown as they are: they are that text already.
std::string QuotedText(std::string_view text);

// True when `text` is valid UTF-8 throughout, as a UTF-8 terminal shows it.
bool IsValidUtf8(std::string_view text);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_JSON_WRITER_H
