/*
 * Ends an import that a kill interrupted, using the journal it left beside aircraft.cfg.
 * SettleImport reads and parses the journal, and EndImport compares the fingerprint of the file's
 * present bytes with the two digests in the plan to choose between rolling forward, rolling back
 * and refusing. A refusal comes back as a failure to a command that writes and becomes a warning
 * for one that reads.
 */
#include "import_recovery.h"

#include <cstdio>
#include <string>

#include "exit_codes.h"
#include "import_completion.h"
#include "import_journal.h"
#include "path_text.h"
#include "private_files.h"

namespace fltsim::cli {
namespace {

// Ends the import the journal describes, the file's bytes having
// `digest`, or says why it cannot.
Status EndImport(const ImportPlace& place, const ImportJournal& journal, uint64_t digest) {
  // Without a plan, or once undoing has begun, the digest has no say: the only way on is back.
  if (!journal.planned || journal.undone) return RollBack(place, journal);
  const ImportPlan& plan = journal.plan;
  bool is_new = digest == plan.new_digest;
  if (journal.committed && !is_new) {
    return Status::Invalid("the import was committed, but " + place.file_name +
                           " has changed since");
  }
  // Equal digests cannot show whether the write took place, so an uncommitted import that leaves
  // the bytes unchanged falls through to the old digest test below and is rolled back.
  if (journal.committed || (is_new && plan.new_digest != plan.old_digest)) {
    if (!journal.committed) {
      // The file was written just before the kill: say so first, as the
      // import would have, so the records that follow read in order.
      if (Status noted = AppendToPrivateFile(place.journal, kCommittedRecord); !noted.ok()) {
        return noted;
      }
    }
    // The journal is const, so a copy carries the flag that matches the record on disk.
    ImportJournal committed = journal;
    committed.committed = true;
    return RollForward(place, committed, nullptr);
  }
  if (digest == plan.old_digest) return RollBack(place, journal);
  return Status::Invalid(place.file_name +
                         " holds neither its bytes before the import nor those after it");
}

}  // namespace

Status SettleImport(const profile::Edit& edit, ImportAccess access) {
  ImportPlace place(edit.path());
  std::string text;
  Status read = ReadPrivateFile(place.journal, kMaxJournalBytes, &text);
  if (read.code() == Status::Code::kNotFound) return Status::Ok();  // the usual case
  std::string journal_name = GenericPathText(place.journal);
  Status ended;
  if (!read.ok()) {
    ended = Status::RefusedFile("the import journal " + journal_name + " " + read.message() +
                                ": left alone, not applied");
  } else {
    ImportJournal journal;
    Status parsed = ParseJournal(text, place.file_name, &journal);
    if (!parsed.ok()) {
      ended = Status::RefusedFile("the import journal " + journal_name + " " + parsed.message() +
                                  ": left alone, not applied");
    } else if (Status done = EndImport(place, journal, profile::ContentFingerprint(edit));
               !done.ok()) {
      ended = Status::RefusedFile("cannot end the import that " + journal_name +
                                  " describes: " + done.message() + "; left as it is");
    }
  }
  if (ended.ok() || access == ImportAccess::kWriting) return ended;
  std::string line = "fltsim: warning: " + FailureLine(edit.path(), ended.message()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return Status::Ok();
}

}  // namespace fltsim::cli
