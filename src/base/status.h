// Status: the result of a core operation, a code and a message.
//
// Success carries no message and costs nothing to copy. Failures are made by
// the named constructors so that each kind is spelled once. The exports map a
// Status to their plain result and to the thread's last-error code in one
// place (frame/export_guard.h, frame/last_error.cpp), so each code stands for
// one cause a host can tell apart; the command-line host prints the message.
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
    kNotFound = 1,       // the file, or a folder on its path, is not there
    kInvalid = 2,        // an argument or a text that cannot be stored
    kIoError = 3,        // the system refused a read or a write, for another reason
    kBusy = 4,           // another process holds the file
    kUnsupported = 5,    // the path names a folder or a device, not a regular file
    kAlreadyExists = 6,  // a new file's name is taken
    kAccessDenied = 7,   // no permission, or a read-only file or volume
    kDiskFull = 8,       // no room left on the disk (or in the quota) for the file
    kNoSuchEntry = 9,    // the variation, or the section's key value, is not in the file
    kRefusedFile = 10,   // a file the library does not edit: a title or section used
                         // twice, which a rewrite would lose, or UTF-16 text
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
  static Status AccessDenied(std::string message) {
    return {Code::kAccessDenied, std::move(message)};
  }
  static Status DiskFull(std::string message) { return {Code::kDiskFull, std::move(message)}; }
  static Status NoSuchEntry(std::string message) {
    return {Code::kNoSuchEntry, std::move(message)};
  }
  static Status RefusedFile(std::string message) {
    return {Code::kRefusedFile, std::move(message)};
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
