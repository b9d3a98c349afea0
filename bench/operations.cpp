/*
 * Builds the fixed table of benchmark operations that the callers walk in order or search by name.
 * Each row pairs an unmeasured prepare step with a measured run, and the two share data only
 * through the caller's OperationState and the process-wide entry cache. Prepare has to come before
 * each run, because a run can use up its input or leave the cache filled. A failed run leaves by
 * exception, so no figure is recorded for it.
 */
#include "operations.h"

#include <stdexcept>

#include "entries/entry_cache.h"
#include "entries/entry_operations.h"
#include "floor.h"
#include "platform/file_system.h"
#include "substitution/value_substitution.h"

namespace fltsim::bench {
namespace {

// Joins the step and the status message, as in "save: " followed by the message, so the error
// tells which call failed.
void Check(const Status& status, std::string_view what) {
  if (!status.ok()) throw std::runtime_error(std::string(what) + ": " + status.message());
}

// Only the title varies, so the new and replace rows add otherwise identical entries.
FltSimEntry Livery(const std::string& title) {
  FltSimEntry entry;
  entry.title = title;
  entry.sim = "BT_A320";
  entry.texture = "NEWLIVERY";
  entry.atc_id = "N4711";
  entry.atc_airline = "Newline";
  entry.atc_flight_number = "4711";
  entry.atc_parking_types = "GATE";
  entry.ui_manufacturer = "Bench Traffic Suite";
  entry.ui_type = "Aerlan A320-200";
  entry.ui_variation = "Newline 2026";
  entry.ui_typerole = "Commercial Airliner";
  entry.ui_createdby = "Bench Traffic Suite";
  entry.description = "An added livery";
  entry.version = "1";
  return entry;
}

void Nothing(const BenchFile&, OperationState*) {}

void FreshCache(const BenchFile&, OperationState*) { TheEntryCache().clear(); }

// Dropping the old document here keeps its destruction out of the measured parse. The text is read
// again each time because the run moves it away.
void PrepareParse(const BenchFile& file, OperationState* state) {
  state->document = ini::Document();
  state->text = ReadFileBytes(file.path);
}

// Parses once per state, since saving only reads the document. A state must therefore stay with
// one file: given a second, it would still write the first one's text.
void PrepareSave(const BenchFile& file, OperationState* state) {
  if (state->parsed) return;
  state->document = ini::Document::Parse(ReadFileBytes(file.path));
  state->parsed = true;
}

const std::vector<Operation> kOperations = {
    {"floor", Nothing,
     [](const BenchFile& file, OperationState*) { ReadAndRewriteAtomically(file.path); }},
    {"engine_parse", PrepareParse,
     [](const BenchFile&, OperationState* state) {
       state->document = ini::Document::Parse(std::move(state->text));
     }},
    {"engine_save", PrepareSave,
     [](const BenchFile& file, OperationState* state) {
       Check(platform::ReplaceFileContents(file.path.c_str(), state->document.Text()), "save");
     }},
    {"LoadAllFltSimEntries", FreshCache,
     [](const BenchFile& file, OperationState*) {
       int32_t count = 0;
       Check(LoadAllFltSimEntries(file.path.c_str(), &count), "load");
       // An ok status with no entries would time an empty load, so it counts as a failure too.
       if (count == 0) throw std::runtime_error("load found nothing");
     }},
    {"AddFltSimEntry_new", FreshCache,
     [](const BenchFile& file, OperationState*) {
       Check(AddFltSimEntry(file.path.c_str(), Livery("Bench Added Livery")), "add");
     }},
    {"AddFltSimEntry_replace", FreshCache,
     [](const BenchFile& file, OperationState*) {
       Check(AddFltSimEntry(file.path.c_str(), Livery(file.middle_title)), "replace");
     }},
    {"DeleteFltSimEntry", FreshCache,
     [](const BenchFile& file, OperationState*) {
       Check(DeleteFltSimEntry(file.path.c_str(), file.middle_title), "delete");
     }},
    {"ReplaceIniItem", Nothing,
     [](const BenchFile& file, OperationState*) {
       Check(ReplaceIniItem(file.path.c_str(), file.middle_section, "title", file.title_prefix,
                            "XyZ"),
             "replace item");
     }},
    {"ReplaceIniItemInAllSections", Nothing,
     [](const BenchFile& file, OperationState*) {
       Check(ReplaceIniItemInAllSections(file.path.c_str(), "fltsim", "title", file.title_prefix,
                                         "XyZ"),
             "replace in all sections");
     }},
};

}  // namespace

// The table is filled during static initialization, so other files' static initializers must not
// rely on it.
const std::vector<Operation>& Operations() { return kOperations; }

// The match is exact and case-sensitive. The pointer refers into the constant table, so the caller
// must not free it.
const Operation* FindOperation(std::string_view name) {
  for (const Operation& operation : kOperations) {
    if (operation.name == name) return &operation;
  }
  return nullptr;
}

}  // namespace fltsim::bench
