// Ending an import that a kill cut short, from the next fltsim command that
// opens its aircraft.cfg (any command: list, show, get and check too).
//
// The journal beside the file (import_journal.h) is acted on only when it
// is provably ours (private_files.h: this user's, mode 0600, one link, not
// a link) and agrees with what is on disk:
//   - still staging (no plan): the staging folder, when it is there and
//     ours, is removed; nothing of the user's was moved yet;
//   - planned: when the file holds its new bytes (or the journal says it
//     was committed) the import is finished (RollForward); when it holds
//     its old bytes, undone (RollBack); each checks that every folder of
//     the plan is where the plan or the old state puts it, by identity.
// Anything else (another owner or mode, a link, text fltsim did not write,
// a file that holds neither state, a folder out of place) is left alone,
// neither applied nor removed, and reported: a command that writes fails
// with a message naming the journal; one that only reads warns on stderr
// and goes on with the file as it is.
#ifndef FLTSIM_CLI_IMPORT_RECOVERY_H
#define FLTSIM_CLI_IMPORT_RECOVERY_H

#include "core_api/basics.h"
#include "core_api/file_edit.h"

namespace fltsim::cli {

enum class ImportAccess { kReading, kWriting };

// Ends what a killed import of the edit's file left, if anything. Must run
// while `edit` holds the file (so no import of it is under way) and before
// the edit changes it. With kReading, what is left alone is warned about
// and the result is Ok.
Status SettleImport(const profile::Edit& edit, ImportAccess access);

}  // namespace fltsim::cli

#endif  // FLTSIM_CLI_IMPORT_RECOVERY_H
