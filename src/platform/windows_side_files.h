// Where a Windows save keeps what it needs besides the file it writes.
//
// Beside the target a save writes only its temporary file,
// `.<name>.fltsim-tmp`, renamed over the target. Everything else lives in
// the user's own folder %LOCALAPPDATA%\fltsim, which other users cannot
// write, so nobody else can plant a file there:
//   journal-<index>           the rollback journal of a file written in
//                             place, named after the file's index, so that
//                             every name of it finds the journal; the
//                             journal records the volume's serial number
//                             too, which recovery reads only when it finds
//                             one (Wine asks another process for it)
//   temporary-<hash>          an empty record, named after a temporary
//                             file's full path, made before that file and
//                             removed after it: the proof that a leftover at
//                             that name is fltsim's, which alone is removed
#ifndef FLTSIM_PLATFORM_WINDOWS_SIDE_FILES_H
#define FLTSIM_PLATFORM_WINDOWS_SIDE_FILES_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/status.h"
#include "platform/journal_format.h"

namespace fltsim::platform {

// The state folder, made when it is not there yet; fails, naming it, when
// it cannot be.
Status OpenStateDirectory(std::string* directory);
// The state folder when it exists; false when there is none (then nothing
// fltsim left can be in it).
bool FindStateDirectory(std::string* directory);

std::string JournalPathIn(const std::string& state_directory, uint64_t index);
std::string TemporaryRecordPathIn(const std::string& state_directory, const std::string& temporary);

// The identity of the file at `path`, opened only to read its attributes,
// which no other program's sharing refuses; the volume's serial number is
// read only `with_volume`. ERROR_SUCCESS or why not.
DWORD IdentityOfPath(const char* path, bool with_volume, FileIdentity* identity);

// Makes the record of `temporary` before that file is created; sets
// `*record` to its path (empty, and the call goes on, when there is no state
// folder: a leftover is then never removed).
void RecordTemporary(const std::string& temporary, std::string* record);
// Removes the record once its temporary file is gone.
void ForgetTemporary(const std::string& record);

// Under the target's lock: removes `temporary` when it is a killed save's
// leftover (a file with its record), and the record. Anything else at the
// name is left alone.
void RemoveDeadTemporaryFile(const std::string& temporary);

}  // namespace fltsim::platform

#endif  // FLTSIM_PLATFORM_WINDOWS_SIDE_FILES_H
