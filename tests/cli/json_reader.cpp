/*
 * Parses JSON by recursive descent: ParseJson runs one Reader over the input, and Value calls
 * itself for what arrays and objects hold. The methods share the cursor at_, which only moves
 * forward, so each starts where the one before stopped. A failed check throws from Fail and
 * unwinds the whole parse, so the caller gets a complete value or none. ParseJson turns that
 * exception into the error text.
 */
#include "cli/json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace fltsim::testing {
namespace {

class Reader {
 public:
  explicit Reader(const std::string& input) : input_(input) {}

  Json Document() {
    Json value = Value();
    SkipBlanks();
    // Value stops at the end of the first value, so "1 2" is caught only here.
    if (at_ != input_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(at_));
  }
  void SkipBlanks() {
    while (at_ < input_.size() && (input_[at_] == ' ' || input_[at_] == '\n' ||
                                   input_[at_] == '\r' || input_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips blanks before looking, so it suits the places between tokens. Inside a string blanks are
  // content, and String reads input_ directly instead.
  char Peek() {
    SkipBlanks();
    if (at_ >= input_.size()) Fail("unexpected end");
    return input_[at_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected ") + c);
    ++at_;
  }
  // Leaves the cursor alone on a mismatch, so Value can try one word after another. It matches a
  // prefix: "trueish" passes here and fails in the caller on the rest.
  bool Literal(const std::string& word) {
    if (input_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }

  Json Value() {
    Json value;
    char c = Peek();
    if (c == '{') {
      value.type = Json::Type::kObject;
      ++at_;
      // The empty object is settled before the loop, so inside it a name must follow each comma:
      // {"a":1,} fails at the brace. Arrays do the same, and [1,] fails in Value.
      if (Peek() == '}') {
        ++at_;
        return value;
      }
      do {
        if (Peek() != '"') Fail("expected a member name");
        std::string name = String();
        Expect(':');
        // Repeated names are all kept in the order written; a lookup by name then finds the first.
        value.members.emplace_back(name, Value());
      } while (Comma());
      Expect('}');
    } else if (c == '[') {
      value.type = Json::Type::kArray;
      ++at_;
      if (Peek() == ']') {
        ++at_;
        return value;
      }
      do {
        value.items.push_back(Value());
      } while (Comma());
      Expect(']');
    } else if (c == '"') {
      value.type = Json::Type::kString;
      value.text = String();
    } else if (Literal("true")) {
      value.type = Json::Type::kBool;
      value.boolean = true;
    } else if (Literal("false")) {
      value.type = Json::Type::kBool;
    } else if (Literal("null")) {
      value.type = Json::Type::kNull;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.type = Json::Type::kNumber;
      const char* start = input_.c_str() + at_;
      char* end = nullptr;
      // strtod reports where it stopped, and the cursor moves there: for "-12," it advances 3
      // bytes and leaves the comma to Comma.
      value.number = std::strtod(start, &end);
      at_ += static_cast<size_t>(end - start);
    } else {
      Fail("unexpected character");
    }
    return value;
  }

  bool Comma() {
    if (Peek() != ',') return false;
    ++at_;
    return true;
  }

  // Writes `code` as one, two or three bytes. For 0xE9 the upper bits give 0xC0 | 3 = 0xC3 and the
  // low six give 0x80 | 0x29 = 0xA9.
  static void AppendUtf8(std::string* out, unsigned int code) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Checks one raw UTF-8 sequence and copies it.
  void Utf8Sequence(std::string* out) {
    // char may be signed, and a byte such as 0xE9 would then be negative and miss every range
    // below.
    auto lead = static_cast<unsigned char>(input_[at_]);
    // The lead byte sets the length. 0 covers stray continuation bytes, 0xC0 and 0xC1, which could
    // only start overlong forms, and values above 0xF4.
    size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                                                   : 0;
    // Checking the length against the input first keeps the loop below from reading past the end.
    if (length == 0 || at_ + length > input_.size()) Fail("invalid UTF-8");
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(input_[at_ + i]) & 0xC0) != 0x80) Fail("invalid UTF-8");
    }
    out->append(input_, at_, length);
    at_ += length;
  }

  // Starts at the opening quote and leaves the cursor just after the closing one, returning the
  // text with its escapes resolved.
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (at_ >= input_.size()) Fail("unterminated string");
      auto c = static_cast<unsigned char>(input_[at_]);
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) Fail("control character in a string");
      if (c >= 0x80) {
        Utf8Sequence(&out);
        continue;
      }
      ++at_;
      if (c != '\\') {
        out.push_back(static_cast<char>(c));
        continue;
      }
      if (at_ >= input_.size()) Fail("unterminated escape");
      char e = input_[at_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          if (at_ + 4 > input_.size()) Fail("short \\u escape");
          std::string hex = input_.substr(at_, 4);
          char* end = nullptr;
          unsigned long code = std::strtoul(hex.c_str(), &end, 16);
          // All four characters must be used up: "00G1" stops strtoul after two and is refused.
          if (end != hex.c_str() + 4) Fail("bad \\u escape");
          at_ += 4;
          AppendUtf8(&out, static_cast<unsigned int>(code));
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  // A reference, not a copy: the input must outlive the Reader, as it does within ParseJson.
  const std::string& input_;
  size_t at_ = 0;
};

}  // namespace

// A miss returns a shared null rather than failing, so json["a"]["b"] works when "a" is absent. A
// member written as null looks the same; Has tells them apart.
const Json& Json::operator[](const std::string& name) const {
  // Static because a reference to it is returned; an ordinary local would be gone by then.
  static const Json kNull;
  for (const auto& [key, value] : members) {
    if (key == name) return value;
  }
  return kNull;
}

bool Json::Has(const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return true;
  }
  return false;
}

std::optional<Json> ParseJson(const std::string& input, std::string* error) {
  try {
    return Reader(input).Document();
  } catch (const std::runtime_error& failure) {
    *error = failure.what();
    return std::nullopt;
  }
}

}  // namespace fltsim::testing
