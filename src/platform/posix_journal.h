// The journal that protects a file written in place.
//
// Before the first byte of a file is overwritten, its old bytes go to a
// journal (see posix_side_files.h for where), flushed together with the
// directory entry that names it. The journal is removed once the new bytes
// are flushed: that removal is the moment the save takes effect. A writer
// killed in between leaves the journal, and the next call that locks the
// file writes the old bytes back from it before it reads anything.
//
// The journal's format is the one both platforms share
// (platform/journal_format.h), with its owner: the file's device, inode
// number and path, since the per-user journal's name says nothing of the
// path. A journal cut short is removed; a file at a journal's name that is
// not fltsim's is never applied or removed.
#ifndef FLTSIM_PLATFORM_POSIX_JOURNAL_H
#define FLTSIM_PLATFORM_POSIX_JOURNAL_H

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/status.h"

namespace fltsim::platform {

// Writes and flushes the journal of `target` (whose identity is `file`)
// holding `original`; sets `*journal` to its path. On failure nothing is left.
// REQUIRES: the caller holds the target's lock.
Status WriteJournal(const std::string& target, const struct stat& file, std::string_view original,
                    std::string* journal);

// Removes the journal once the target's new bytes are flushed; false with
// errno set when it stays.
bool RemoveJournal(const std::string& journal);

// Applies or clears the journals a killed writer left for `target` (beside it,
// and in the per-user directory). Fails, leaving the journal, when the old
// bytes cannot be written back: the target must then not be read.
// REQUIRES: the caller holds the target's lock.
Status RecoverFromJournal(const std::string& target, const struct stat& file);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_POSIX_JOURNAL_H
