#include "json_writer.h"

#include <nlohmann/json.hpp>

#include "utf8_text.h"

namespace fltsim::cli {
namespace {

using Json = nlohmann::json;

// The bytes at the start of `text` that are one character, and whether it
// is written as the escape of its number: DEL, or a byte that is not part of
// valid UTF-8.
struct Unit {
  size_t length;
  bool by_number;
};

Unit UnitAt(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead == 0x7F};
  size_t length = Utf8SequenceLength(text);
  return length == 0 ? Unit{1, true} : Unit{length, false};
}

// The characters of `utf8` (valid UTF-8) as a JSON string writes them,
// without the quotes; with `ascii_only`, every one from DEL up as a \u escape.
std::string JsonEscaped(std::string_view utf8, bool ascii_only) {
  if (utf8.empty()) return "";
  // The replace handler never throws: text that is not UTF-8 (which callers
  // never give) would become U+FFFD rather than an exception.
  std::string quoted =
      Json(std::string(utf8)).dump(-1, ' ', ascii_only, Json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    // Characters written as they are, then the bytes written as numbers.
    for (bool by_number : {false, true}) {
      size_t start = i;
      while (i < text.size()) {
        Unit unit = UnitAt(text.substr(i));
        if (unit.by_number != by_number) break;
        i += unit.length;
      }
      // No byte of a by-number run starts valid UTF-8 even when cut from
      // what follows it, so AsJsonReadsBack maps each one to its number.
      std::string_view run = text.substr(start, i - start);
      out += by_number ? JsonEscaped(AsJsonReadsBack(run), true) : JsonEscaped(run, false);
    }
  }
  out.push_back('"');
  return out;
}

void JsonWriter::BeforeValue() {
  // Key has already written any comma, so its value must not add another.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // The outermost value has no scope and takes no comma.
  if (first_in_scope_.empty()) return;
  if (!first_in_scope_.back()) out_.push_back(',');
  first_in_scope_.back() = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  first_in_scope_.push_back(true);
}

void JsonWriter::EndObject() {
  out_.push_back('}');
  first_in_scope_.pop_back();
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  first_in_scope_.push_back(true);
}

void JsonWriter::EndArray() {
  out_.push_back(']');
  first_in_scope_.pop_back();
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  out_.append(JsonQuote(name)).push_back(':');
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_.append(JsonQuote(text));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_.append(Json(value).dump());
}

void JsonWriter::Integer(long long value) {
  BeforeValue();
  out_.append(Json(value).dump());
}

}  // namespace fltsim::cli
