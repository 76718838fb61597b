#include "core/os/linux/posix_calls.h"

#include <unistd.h>

namespace listtrim::os::linux_side {
namespace {

constexpr PosixCalls kOwnPosixCalls = {
    .copyFileRange = &::copy_file_range,
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the table tests change.
PosixCalls current = kOwnPosixCalls;

}  // namespace

const PosixCalls& Posix() { return current; }
PosixCalls& PosixCallsForTesting() { return current; }
void RestorePosixCalls() { current = kOwnPosixCalls; }

}  // namespace listtrim::os::linux_side
