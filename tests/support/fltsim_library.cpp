/*
 * Loads the library at run time and fills a table of function pointers, through which tests call
 * it. The constructor opens the library and binds each export by name, and the destructor closes
 * it, so the pointers are good only while the object lives. Failures on the way are recorded
 * without stopping, which is why a caller has to ask complete() before it uses a pointer. The
 * system's loader calls are kept in four small functions, so the class itself has no platform
 * branches.
 */
#include "support/fltsim_library.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fltsim::testing {
namespace {

const char* LibraryName() {
  // Only null is tested, so a variable that is set wins over the default name.
  if (const char* name = std::getenv("FLTSIM_LIBRARY")) return name;
#if defined(_WIN32)
  return "fltsim.dll";
#else
  return "libfltsim.so";
#endif
}

void* OpenLibrary(const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(::LoadLibraryA(name));
#else
  // RTLD_NOW resolves every undefined function at once, so a missing one fails the load here and
  // not some later call. RTLD_LOCAL keeps the library's symbols from serving other libraries
  // loaded afterwards.
  return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
}

void CloseLibrary(void* handle) {
#if defined(_WIN32)
  ::FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
  ::dlclose(handle);
#endif
}

void* FindSymbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
  return ::dlsym(handle, name);
#endif
}

// Function is deduced from the member that receives the address, so the cast follows the type
// declared in fltsim.h. A missing name stores null and records a non-fatal failure, and binding
// goes on, so one run names every export that is absent.
template <typename Function>
void Bind(const FltSimLibrary& lib, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(lib.Symbol(name));
  EXPECT_NE(*function, nullptr) << "the library does not export " << name;
}

}  // namespace

FltSimLibrary::FltSimLibrary() {
  handle_ = OpenLibrary(LibraryName());
  if (handle_ == nullptr) {
    // A constructor cannot use the fatal ASSERT macros, which return from the function. The
    // failure is recorded instead, and the function pointers keep their null defaults.
    ADD_FAILURE() << "cannot load " << LibraryName();
    return;
  }
  // Binding starts only once the handle is known to be non-null: to dlsym on Linux a null handle
  // means a search of the whole program.
  Bind(*this, "LoadFltSimEntry", &LoadFltSimEntry);
  Bind(*this, "LoadAllFltSimEntries", &LoadAllFltSimEntries);
  Bind(*this, "DeleteAllFltSimEntries", &DeleteAllFltSimEntries);
  Bind(*this, "SaveAllFltSimEntries", &SaveAllFltSimEntries);
  Bind(*this, "AddFltSimEntry", &AddFltSimEntry);
  Bind(*this, "DeleteFltSimEntry", &DeleteFltSimEntry);
  Bind(*this, "ReplaceIniItem", &ReplaceIniItem);
  Bind(*this, "ReplaceIniItemInAllSections", &ReplaceIniItemInAllSections);
}

FltSimLibrary::~FltSimLibrary() {
  if (handle_ != nullptr) CloseLibrary(handle_);
}

bool FltSimLibrary::complete() const {
  // An export that Bind did not find is still null here and makes the result false.
  return loaded() && LoadFltSimEntry && LoadAllFltSimEntries && DeleteAllFltSimEntries &&
         SaveAllFltSimEntries && AddFltSimEntry && DeleteFltSimEntry && ReplaceIniItem &&
         ReplaceIniItemInAllSections;
}

void* FltSimLibrary::Symbol(const char* name) const { return FindSymbol(handle_, name); }

unsigned char FltSimLibrary::Add(const std::string& path, const FltSimEntry& e) const {
  // The arguments are matched by position alone, so two swapped strings would still compile; the
  // differing values of SampleEntry make such a mix-up visible. An empty field is passed as "",
  // since c_str() is never null.
  return AddFltSimEntry(path.c_str(), e.title.c_str(), e.sim.c_str(), e.model.c_str(),
                        e.panel.c_str(), e.sound.c_str(), e.texture.c_str(),
                        e.kb_checklists.c_str(), e.kb_reference.c_str(), e.atc_model.c_str(),
                        e.atc_id.c_str(), e.atc_airline.c_str(), e.atc_flight_number.c_str(),
                        e.atc_type.c_str(), e.ui_manufacturer.c_str(), e.ui_type.c_str(),
                        e.ui_variation.c_str(), e.ui_typerole.c_str(), e.ui_createdby.c_str(),
                        e.atc_parking_types.c_str(), e.description.c_str(),
                        e.engine_variant.c_str(), e.system_variant.c_str(), e.selcal_id.c_str(),
                        e.version.c_str());
}

// SampleEntry("Cub") gives sim "Cub sim", model "Cub model" and so on. The flight number, parking
// types, selcal and version are fixed, so they do not tell two titles apart.
FltSimEntry SampleEntry(const std::string& title) {
  FltSimEntry e;
  e.title = title;
  e.sim = title + " sim";
  e.model = title + " model";
  e.panel = title + " panel";
  e.sound = title + " sound";
  e.texture = title + " texture";
  e.kb_checklists = title + " checklists";
  e.kb_reference = title + " reference";
  e.atc_model = title + " atc_model";
  e.atc_id = title + " atc_id";
  e.atc_airline = title + " airline";
  e.atc_flight_number = "123";
  e.atc_type = title + " atc_type";
  e.ui_manufacturer = title + " manufacturer";
  e.ui_type = title + " ui_type";
  e.ui_variation = title + " variation";
  e.ui_typerole = title + " typerole";
  e.ui_createdby = title + " createdby";
  e.atc_parking_types = "GATE,RAMP";
  e.description = title + " description";
  e.engine_variant = title + " engine";
  e.system_variant = title + " system";
  e.selcal_id = "AB-CD";
  e.version = "2";
  return e;
}

}  // namespace fltsim::testing
