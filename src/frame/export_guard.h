// The boundary between the host and the core: every export runs its body
// through Guarded, so that no exception (memory exhaustion included) ever
// reaches the host; it becomes the export's failure result.
#ifndef FLTSIM_FRAME_EXPORT_GUARD_H
#define FLTSIM_FRAME_EXPORT_GUARD_H

#include <cstdint>

#include "base/status.h"

namespace fltsim {

inline unsigned char BooleanResult(const Status& status) { return status.ok() ? 1 : 0; }

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace fltsim

#endif  // FLTSIM_FRAME_EXPORT_GUARD_H
