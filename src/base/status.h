// Status: the result of a core operation, a code and a message. Success
// carries no message and costs nothing to copy. The exports map each code to
// their plain result and the thread's last-error code in one place
// (frame/last_error.cpp), so each code stands for one cause a host can tell
// apart; the command line prints the message.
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
  static Status NotFound(std::string text) { return {Code::kNotFound, std::move(text)}; }
  static Status Invalid(std::string text) { return {Code::kInvalid, std::move(text)}; }
  static Status IoError(std::string text) { return {Code::kIoError, std::move(text)}; }
  static Status Busy(std::string text) { return {Code::kBusy, std::move(text)}; }
  static Status Unsupported(std::string text) { return {Code::kUnsupported, std::move(text)}; }
  static Status AlreadyExists(std::string text) { return {Code::kAlreadyExists, std::move(text)}; }
  static Status AccessDenied(std::string text) { return {Code::kAccessDenied, std::move(text)}; }
  static Status DiskFull(std::string text) { return {Code::kDiskFull, std::move(text)}; }
  static Status NoSuchEntry(std::string text) { return {Code::kNoSuchEntry, std::move(text)}; }
  static Status RefusedFile(std::string text) { return {Code::kRefusedFile, std::move(text)}; }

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
