#pragma once

#include <sys/types.h>

namespace listtrim::os::side {

// The few calls of the system's whose failures the Linux side answers
// itself, below the table of SystemCalls, in a table of their own that a
// test may put other calls into, as for SystemCalls (see RestorePosixCalls).
struct PosixCalls {
  // openat(2), for the new files the side makes (a replacement, a spare
  // file); where O_TMPFILE is not offered, they get a name.
  int (*openat)(int folder, const char* name, int flags, mode_t mode);
  // copy_file_range(2); the side copies through a buffer where it fails as
  // not offered between the two files.
  ssize_t (*copyFileRange)(int fromFd, off_t* fromOffset, int toFd, off_t* toOffset, size_t size,
                           unsigned int flags);
  // flock(2); a file system without locks is written unlocked.
  int (*flock)(int fd, int operation);
  // readlink(2); a link's text that outgrew what lstat said is read again.
  ssize_t (*readlink)(const char* name, char* buffer, size_t size);
};

// The calls in use.
const PosixCalls& Posix();
// For tests: the table in use, to put other calls into.
PosixCalls& PosixCallsForTesting();
// Puts back every one of the system's own.
void RestorePosixCalls();

}  // namespace listtrim::os::side
