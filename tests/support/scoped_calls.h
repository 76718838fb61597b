#pragma once

#include "core/os/system_calls.h"

namespace listtrim::testing_support {

// Other calls in the system's table while it lives: a test puts in the ones
// it needs, by name (calls->sync = ...), and when it goes every one of the
// system's own calls is back, whichever were changed. The Linux side's own
// calls below the table have a scope of their own (scoped_posix_calls.h).
class ScopedCalls {
 public:
  ScopedCalls() = default;
  ~ScopedCalls() { os::RestoreSystemCalls(); }
  ScopedCalls(const ScopedCalls&) = delete;
  ScopedCalls& operator=(const ScopedCalls&) = delete;

  os::SystemCalls* operator->() const { return &os::CallsForTesting(); }
};

}  // namespace listtrim::testing_support
