// The eight exports. Each checks its pointers, calls the core and hands the
// core's Status to Guarded, which gives the plain result the host reads and
// sets the thread's last-error code; nothing else lives here.
#include <new>
#include <stdexcept>

#include "entries/entry_operations.h"
#include "entries/entry_record.h"
#include "fltsim.h"
#include "frame/last_error.h"
#include "profile/profile.h"
#include "substitution/value_substitution.h"

namespace {

using fltsim::Fault;
using fltsim::Status;

Status NullArgument() { return Status::Invalid("a required argument is null"); }

template <typename... Pointers>
bool AnyNull(const Pointers*... pointers) {
  return ((pointers == nullptr) || ...);
}

// Runs `body`, which returns the core's Status and, when it succeeds, may
// store the export's result in *result (which starts as `success`). A
// failed Status or an exception gives `failure`: no exception, memory
// exhaustion included, ever reaches the host. The last-error code says how
// the call ended, 0 on success, unless the file it wrote lies in a livery
// package whose layout.json could not be updated: then the call still
// succeeds, the file being written, and the code names why the layout was
// not (profile::TakePackageFailure). It is set last of all, after every
// destructor of the body has run, since those may call the system.
template <typename Result, typename Body>
Result Guarded(Result success, Result failure, Body&& body) noexcept {
  Result result = success;
  Status::Code code = Status::Code::kOk;
  Fault fault = Fault::kNone;
  (void)fltsim::profile::TakePackageFailure();  // an earlier call's is not this one's
  try {
    code = body(&result).code();
  } catch (const std::bad_alloc&) {
    fault = Fault::kOutOfMemory;
  } catch (const std::length_error&) {
    fault = Fault::kOutOfMemory;  // a text longer than a string can hold
  } catch (...) {
    fault = Fault::kInternalError;
  }
  Status package = fltsim::profile::TakePackageFailure();
  if (code != Status::Code::kOk || fault != Fault::kNone) {
    result = failure;
  } else if (!package.ok()) {
    code = package.code();
  }
  fltsim::SetThreadLastError(code, fault);
  return result;
}

}  // namespace

extern "C" {

unsigned char FLTSIM_CALL LoadFltSimEntry(const char* path, const char* section,
                                          FltSimEntry* entry) {
  return Guarded<unsigned char>(1, 0, [&](unsigned char*) -> Status {
    if (AnyNull(path, section, entry)) return NullArgument();
    // Filled into a copy first: a failure part-way leaves the host's record
    // as it was.
    FltSimEntry loaded;
    Status status = fltsim::LoadFltSimEntry(path, section, &loaded);
    if (status.ok()) *entry = std::move(loaded);
    return status;
  });
}

int32_t FLTSIM_CALL LoadAllFltSimEntries(const char* path) {
  return Guarded<int32_t>(
      0, 0, [&](int32_t* count) { return fltsim::LoadAllFltSimEntries(path, count); });
}

unsigned char FLTSIM_CALL DeleteAllFltSimEntries(const char* path) {
  return Guarded<unsigned char>(
      1, 0, [&](unsigned char*) { return fltsim::DeleteAllFltSimEntries(path); });
}

int32_t FLTSIM_CALL SaveAllFltSimEntries(const char* path) {
  return Guarded<int32_t>(
      0, 0, [&](int32_t* count) { return fltsim::SaveAllFltSimEntries(path, count); });
}

unsigned char FLTSIM_CALL
AddFltSimEntry(const char* path, const char* title, const char* sim, const char* model,
               const char* panel, const char* sound, const char* texture, const char* kb_checklists,
               const char* kb_reference, const char* atc_model, const char* atc_id,
               const char* atc_airline, const char* atc_flight_number, const char* atc_type,
               const char* ui_manufacturer, const char* ui_type, const char* ui_variation,
               const char* ui_typerole, const char* ui_createdby, const char* atc_parking_types,
               const char* description, const char* engine_variant, const char* system_variant,
               const char* selcal_id, const char* version) {
  return Guarded<unsigned char>(1, 0, [&](unsigned char*) -> Status {
    // model, panel and sound may be null (empty), and version (one); every
    // other value is required.
    if (AnyNull(path, title, sim, texture, kb_checklists, kb_reference, atc_model, atc_id,
                atc_airline, atc_flight_number, atc_type, ui_manufacturer, ui_type, ui_variation,
                ui_typerole, ui_createdby, atc_parking_types, description, engine_variant,
                system_variant, selcal_id)) {
      return NullArgument();
    }
    FltSimEntry entry(title, sim, model ? model : "", panel ? panel : "", sound ? sound : "",
                      texture, kb_checklists, kb_reference, atc_model, atc_id, atc_airline,
                      atc_flight_number, atc_type, ui_manufacturer, ui_type, ui_variation,
                      ui_typerole, ui_createdby, atc_parking_types, description, engine_variant,
                      system_variant, selcal_id, version ? version : "1");
    return fltsim::AddFltSimEntry(path, entry);
  });
}

unsigned char FLTSIM_CALL DeleteFltSimEntry(const char* path, const char* title) {
  return Guarded<unsigned char>(1, 0, [&](unsigned char*) -> Status {
    if (AnyNull(path, title)) return NullArgument();
    return fltsim::DeleteFltSimEntry(path, title);
  });
}

int32_t FLTSIM_CALL ReplaceIniItem(const char* path, const char* section, const char* key,
                                   const char* find, const char* replacement) {
  return Guarded<int32_t>(1, 0, [&](int32_t*) -> Status {
    if (AnyNull(path, section, key, find, replacement)) return NullArgument();
    return fltsim::ReplaceIniItem(path, section, key, find, replacement);
  });
}

unsigned char FLTSIM_CALL ReplaceIniItemInAllSections(const char* path, const char* prefix,
                                                      const char* key, const char* find,
                                                      const char* replacement) {
  return Guarded<unsigned char>(1, 0, [&](unsigned char*) -> Status {
    if (AnyNull(path, prefix, key, find, replacement)) return NullArgument();
    return fltsim::ReplaceIniItemInAllSections(path, prefix, key, find, replacement);
  });
}

}  // extern "C"
