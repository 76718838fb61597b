#pragma once

#include <sys/types.h>

namespace listtrim::os::linux_side {

// The few calls of the system's whose failures the Linux side answers
// itself, below the table of SystemCalls, in a table of their own that a
// test may put other calls into, as for SystemCalls (see RestorePosixCalls).
struct PosixCalls {
  // copy_file_range(2); the side copies through a buffer where it fails as
  // not offered between the two files.
  ssize_t (*copyFileRange)(int fromFd, off_t* fromOffset, int toFd, off_t* toOffset, size_t size,
                           unsigned int flags);
};

// The calls in use.
const PosixCalls& Posix();
// For tests: the table in use, to put other calls into.
PosixCalls& PosixCallsForTesting();
// Puts back every one of the system's own.
void RestorePosixCalls();

}  // namespace listtrim::os::linux_side
