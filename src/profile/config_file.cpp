/*
 * Two stateless helpers: one turns the encoding detected in a file's bytes into a Status, the
 * other formats a section name on the stack and copies it out only when whole.
 */
#include "profile/config_file.h"

#include <cstdarg>
#include <cstdio>

#include "ini/text_encoding.h"

namespace fltsim {
namespace {

constexpr size_t kSectionNameBuffer = 128;

}  // namespace

Status CheckTextEncoding(const char* path, std::string_view bytes) {
  if (ini::DetectTextEncoding(bytes) == ini::TextEncoding::kEightBit) return Status::Ok();
  return Status::RefusedFile(std::string(path) + ": UTF-16 text, which fltsim does not edit");
}

std::optional<std::string> FormatSectionName(const char* format, ...) {
  char buffer[kSectionNameBuffer];
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // vsnprintf returns the full length wanted, without the NUL: 127 fits, 128 has already lost its
  // last character. A negative result is a formatting error, tested before the cast would make it
  // huge.
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace fltsim
