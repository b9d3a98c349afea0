// add_livery: what a livery installer does with fltsim. It loads the library
// by name at run time, the way installers do, and adds one variation to an
// aircraft.cfg.
//
//   add_livery FILE TITLE TEXTURE [LIBRARY]
//
// LIBRARY is the library file to load; without it, the one this program was
// built against (FLTSIM_LIBRARY_PATH), else the platform's usual name.
#include <cstdio>
#include <string>

#include "fltsim.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#ifndef FLTSIM_LIBRARY_PATH
#if defined(_WIN32)
#define FLTSIM_LIBRARY_PATH "fltsim.dll"
#else
#define FLTSIM_LIBRARY_PATH "libfltsim.so.1"
#endif
#endif

namespace {

// The loader's two calls, on either system.
#if defined(_WIN32)
void* OpenLibrary(const char* name) { return reinterpret_cast<void*>(LoadLibraryA(name)); }
void* FindFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* OpenLibrary(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void* FindFunction(void* library, const char* name) { return dlsym(library, name); }
void CloseLibrary(void* library) { dlclose(library); }
#endif

template <typename Function>
Function Find(void* library, const char* name) {
  return reinterpret_cast<Function>(FindFunction(library, name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: add_livery FILE TITLE TEXTURE [LIBRARY]\n");
    return 2;
  }
  const char* file = argv[1];
  const char* title = argv[2];
  const char* texture = argv[3];
  const char* library_name = argc == 5 ? argv[4] : FLTSIM_LIBRARY_PATH;

  void* library = OpenLibrary(library_name);
  if (library == nullptr) {
    std::fprintf(stderr, "add_livery: cannot load %s\n", library_name);
    return 1;
  }
  auto load_all = Find<decltype(&LoadAllFltSimEntries)>(library, "LoadAllFltSimEntries");
  auto add = Find<decltype(&AddFltSimEntry)>(library, "AddFltSimEntry");
  if (load_all == nullptr || add == nullptr) {
    std::fprintf(stderr, "add_livery: %s is not the fltsim library\n", library_name);
    CloseLibrary(library);
    return 1;
  }

  // Loading first keeps the file's own variations in the rewrite.
  int32_t before = load_all(file);
  std::string ui_variation = title;
  unsigned char added =
      add(file, title, /*sim=*/"", /*model=*/"", /*panel=*/"", /*sound=*/"", texture,
          /*kb_checklists=*/"", /*kb_reference=*/"", /*atc_model=*/"", /*atc_id=*/"",
          /*atc_airline=*/"", /*atc_flight_number=*/"", /*atc_type=*/"", /*ui_manufacturer=*/"",
          /*ui_type=*/"", ui_variation.c_str(), /*ui_typerole=*/"", /*ui_createdby=*/"add_livery",
          /*atc_parking_types=*/"", /*description=*/"", /*engine_variant=*/"",
          /*system_variant=*/"", /*selcal_id=*/"", /*version=*/nullptr);
  // The add reports only its arguments; loading again returns 0 exactly when
  // the file cannot be opened, so that is how a host sees a failure.
  int32_t after = load_all(file);
  CloseLibrary(library);
  if (added == 0 || after == 0) {
    std::fprintf(stderr, "add_livery: %s: the variation was not added\n", file);
    return 1;
  }
  std::printf("%s: %d variations, now %d\n", file, before, after);
  return 0;
}
