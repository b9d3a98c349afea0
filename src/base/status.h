// Status: the result of a core operation, a code and a message.
//
// Success carries no message and costs nothing to copy. Failures are made by
// the named constructors so that each kind is spelled once. The exports map a
// Status to their plain result in one place (export_guard.h); the command-line
// host prints the message.
#ifndef FLTSIM_BASE_STATUS_H
#define FLTSIM_BASE_STATUS_H

#include <string>
#include <utility>

namespace fltsim {

class Status {
 public:
  // Codes are stable: new ones are added at the end, none is renumbered.
  enum class Code {
    kOk = 0,
    kNotFound = 1,       // the file, section, key or title is not there
    kInvalid = 2,        // an argument or a text that cannot be stored
    kIoError = 3,        // the system refused a read or a write
    kBusy = 4,           // another process holds the file
    kUnsupported = 5,    // not a regular file, or a name that does not fit
    kAlreadyExists = 6,  // a new file's name is taken
  };

  Status() = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) { return {Code::kNotFound, std::move(message)}; }
  static Status Invalid(std::string message) { return {Code::kInvalid, std::move(message)}; }
  static Status IoError(std::string message) { return {Code::kIoError, std::move(message)}; }
  static Status Busy(std::string message) { return {Code::kBusy, std::move(message)}; }
  static Status Unsupported(std::string message) {
    return {Code::kUnsupported, std::move(message)};
  }
  static Status AlreadyExists(std::string message) {
    return {Code::kAlreadyExists, std::move(message)};
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace fltsim

#endif  // FLTSIM_BASE_STATUS_H
