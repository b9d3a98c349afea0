#include "platform/posix_xattrs.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix_calls.h"

namespace fltsim::platform {
namespace {

// Fills `out` through `get(buffer, size)`, which returns the size of the
// whole or -1 with errno set, as the *xattr calls do; asks again when the
// value grew between the two calls.
template <typename Get>
bool FetchWhole(const Get& get, std::string* out) {
  for (;;) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    out->resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t got = get(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  const PosixCalls& calls = Calls();
  std::string names;
  if (!FetchWhole([&](char* buffer, size_t size) { return calls.flistxattr(from, buffer, size); },
                  &names)) {
    return errno == ENOTSUP;
  }
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    if (!FetchWhole(
            [&](char* buffer, size_t size) { return calls.fgetxattr(from, name, buffer, size); },
            &value)) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    if (calls.fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace fltsim::platform
