#include "core/os/linux/posix_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace listtrim::os::side {
namespace {

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
  return ::openat(folder, name, flags, mode);
}

constexpr PosixCalls kOwnPosixCalls = {
    .openat = &OpenAt,
    .copyFileRange = &::copy_file_range,
    .flock = &::flock,
    .readlink = &::readlink,
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the table tests change.
PosixCalls current = kOwnPosixCalls;

}  // namespace

const PosixCalls& Posix() { return current; }
PosixCalls& PosixCallsForTesting() { return current; }
void RestorePosixCalls() { current = kOwnPosixCalls; }

}  // namespace listtrim::os::side
