// A C++ host of any string type: it calls only the seven string exports,
// which the header must declare whatever C++ runtime includes it. Compiled,
// not run, by CMakeLists.txt beside it.
#include "fltsim.h"

bool AddAndRetexture(const char* path) {
  // Pointers to the exports: a declaration that drifted from the library's
  // calling convention or types would not convert.
  unsigned char(FLTSIM_CALL * add)(
      const char*, const char*, const char*, const char*, const char*, const char*, const char*,
      const char*, const char*, const char*, const char*, const char*, const char*, const char*,
      const char*, const char*, const char*, const char*, const char*, const char*, const char*,
      const char*, const char*, const char*, const char*) = &AddFltSimEntry;
  int32_t(FLTSIM_CALL * replace)(const char*, const char*, const char*, const char*,
                                 const char*) = &ReplaceIniItem;
  const char* e = "";
  return add(path, "Livery", "sim", nullptr, nullptr, nullptr, "tex", e, e, e, e, e, e, e, e, e, e,
             e, e, e, e, e, e, e, nullptr) == 1 &&
         replace(path, "fltsim.0", "texture", "tex", "new") == 1 &&
         LoadAllFltSimEntries(path) > 0 && SaveAllFltSimEntries(path) > 0 &&
         DeleteFltSimEntry(path, "Livery") == 1 && DeleteAllFltSimEntries(path) == 1 &&
         ReplaceIniItemInAllSections(path, "fltsim", "texture", "a", "b") == 1;
}
