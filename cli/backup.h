// The copy --backup keeps of a file just before a command changes it.
#ifndef FLTSIM_CLI_BACKUP_H
#define FLTSIM_CLI_BACKUP_H

#include <functional>
#include <string>

#include "core_api/basics.h"

namespace fltsim::cli {

// Copies the file at `path`, as it is now, to FILE.bak, or when that name is
// taken to FILE.bak.N, N one more than the highest such number beside it, so
// that the copies sort from oldest to newest. Nothing is ever overwritten,
// and no link at one of those names is followed (platform::CreateNewFile).
// Must run while the file is held by the edit that is about to change it.
// *kept_as names the copy.
Status KeepBackup(const std::string& path, std::string* kept_as);

// The same naming for a backup made by `create`, which is called with each
// name in turn (FILE.bak, then FILE.bak.N) and returns AlreadyExists when
// that name is taken: for a copy made earlier and only given its name now.
Status KeepBackupAs(const std::string& path,
                    const std::function<Status(const std::string& name)>& create,
                    std::string* kept_as);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_BACKUP_H
