#pragma once

#include "core/os/linux/posix_calls.h"

namespace listtrim::testing_support {

// Other calls in the Linux side's own table while it lives (see
// posix_calls.h), put in by name (posix->copyFileRange = ...); when it goes,
// every one of the system's own is back.
class ScopedPosixCalls {
 public:
  ScopedPosixCalls() = default;
  ~ScopedPosixCalls() { os::side::RestorePosixCalls(); }
  ScopedPosixCalls(const ScopedPosixCalls&) = delete;
  ScopedPosixCalls& operator=(const ScopedPosixCalls&) = delete;

  os::side::PosixCalls* operator->() const { return &os::side::PosixCallsForTesting(); }
};

}  // namespace listtrim::testing_support
