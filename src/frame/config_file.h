// Preparing the configuration file before an operation, and section names.
#ifndef FLTSIM_FRAME_CONFIG_FILE_H
#define FLTSIM_FRAME_CONFIG_FILE_H

#include <optional>
#include <string>

#include "frame/profile.h"
#include "frame/status.h"

namespace fltsim {

// True when the file exists and this process can open it for reading while no
// other process holds it. Nothing stays open afterwards.
bool ConfigFileIsOpenable(const char* path);

// Clears the file's read-only state when it is set; keeps every other
// permission or attribute bit and the file's times. Never restores it.
void MakeConfigFileWritable(const char* path);

// The open check that starts every operation on a whole family of sections.
// An operation nested in an open edit of the same file was checked by the
// call that opened it, and skips it.
Status PrepareFile(const char* path);

// A writing operation's hold on the read-only attribute: clears it for the
// edit, and sets it again when the edit ends without having written the file,
// so that a call that changes nothing (or is refused) leaves the file as it
// was. Does nothing in an edit that joined an outer call's: that call holds
// one itself. Create it after the edit and let it end before the edit does.
class WritableForEdit {
 public:
  WritableForEdit(const char* path, const profile::Edit& edit);
  ~WritableForEdit();
  WritableForEdit(const WritableForEdit&) = delete;
  WritableForEdit& operator=(const WritableForEdit&) = delete;

 private:
  const char* path_;
  const profile::Edit& edit_;
  bool cleared_ = false;
};

// printf-style formatting of a section name of at most 127 characters (a
// 128-byte buffer). nullopt when the name would not fit: a cut name would
// read or edit a different section.
std::optional<std::string> FormatSectionName(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace fltsim

#endif  // FLTSIM_FRAME_CONFIG_FILE_H
