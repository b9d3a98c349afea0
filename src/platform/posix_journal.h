// The journal that protects a file written in place.
//
// Before the first byte of a file is overwritten, the file's identity, old
// bytes and new bytes go to a journal in the user's state directory
// (posix_side_files.h), named after the file's device and inode number, and
// flushed together with the directory entry that names it. The journal is
// removed once the new bytes are flushed: that removal is the moment the
// save takes effect. A writer killed in between leaves the journal, and the
// next call that holds the file, by whatever name, finds it.
//
// Recovery is never a way in: a journal is applied only when it is this
// user's own (a private file in the private state directory) and the file
// holds what the interrupted save can have left (JudgeRollback). A journal
// cut short is removed: the file was never touched. Anything else is left
// where it is, and reported.
#ifndef FLTSIM_PLATFORM_POSIX_JOURNAL_H
#define FLTSIM_PLATFORM_POSIX_JOURNAL_H

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/journal_format.h"

namespace fltsim::platform {

// Writes and flushes the journal of `target` (whose identity is `file`),
// holding its `original` bytes and the `replacement` about to be written;
// sets `*journal` to its path. On failure nothing is left.
// REQUIRES: the caller holds the target's lock.
Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string_view replacement, std::string* journal);

// Removes the journal once the target's new bytes are flushed; false with
// errno set when it stays.
bool RemoveJournal(const std::string& journal);

// Applies or clears the journal a killed writer left for `target` (whose
// identity, as its hold found it, is `file`). A journal that must be left
// alone fails the call with RefusedFile, naming it; for a reader
// (`for_writing` false) it only sets `*warning` and the call goes on.
// Fails, leaving the journal, when the old bytes cannot be written back:
// the target must then not be read.
// REQUIRES: the caller holds the target's lock.
Status RecoverFromJournal(const std::string& target, const FileIdentity& file, bool for_writing,
                          std::string* warning);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_JOURNAL_H
