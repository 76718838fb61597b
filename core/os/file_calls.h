#pragma once

#include <cstddef>

namespace listtrim {

// The calls through which a save writes and renames, so that a test can make
// one fail at a chosen point. They answer with a result, never through errno.
struct FileCalls {
  // Writes up to `size` bytes; returns how many, or the error negated.
  long (*write)(int fd, const char* bytes, std::size_t size);
  // 0, or the error.
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  // A new file without a name in `folder` (O_TMPFILE): its descriptor, or the
  // error negated.
  int (*openUnnamed)(int folder, int flags, unsigned mode);
};

// The calls in use.
const FileCalls& CurrentFileCalls();
// The system's own calls.
FileCalls SystemFileCalls();

// For tests: puts `calls` in place; returns those used until then.
FileCalls SetFileCallsForTesting(const FileCalls& calls);

}  // namespace listtrim
