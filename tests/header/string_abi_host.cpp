// A host's use of the record: compiled, not run, by the header checks in
// CMakeLists.txt beside it, once as the library's string type allows and
// once with another.
#include "fltsim.h"

unsigned char LoadFirstVariation(decltype(&LoadFltSimEntry) load, const char* path,
                                 FltSimEntry* entry) {
  return load(path, "fltsim.0", entry);
}
