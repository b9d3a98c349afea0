// A host's use of the record: compiled, not run, by the header checks in
// CMakeLists.txt beside it, once as the library's string type allows and
// once with another, which must stop here with the header's reason.
#include "fltsim.h"

unsigned char LoadFirstVariation(const char* path, FltSimEntry* entry) {
  return LoadFltSimEntry(path, "fltsim.0", entry);
}
