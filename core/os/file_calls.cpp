/*
 * Keeps one replaceable table of file calls; the system's versions turn errno into return values,
 * and a swap shows through references already handed out.
 */
#include "core/os/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace listtrim {
namespace {

long SystemWrite(int fd, const char* bytes, std::size_t size) {
  const ssize_t n = ::write(fd, bytes, size);
  // May be less than `size`; a full disk gives -ENOSPC.
  return n >= 0 ? static_cast<long>(n) : -static_cast<long>(errno);
}

int SystemRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

int SystemOpenUnnamed(int folder, int flags, unsigned mode) {
  // O_TMPFILE needs O_WRONLY or O_RDWR in `flags`.
  const int fd = ::openat(folder, ".", flags | O_TMPFILE, static_cast<mode_t>(mode));
  return fd >= 0 ? fd : -errno;
}

FileCalls current = SystemFileCalls();

}  // namespace

FileCalls SystemFileCalls() { return {&SystemWrite, &SystemRenameAt, &SystemOpenUnnamed}; }

const FileCalls& CurrentFileCalls() { return current; }

FileCalls SetFileCallsForTesting(const FileCalls& calls) {
  // Copied before the overwrite, so passing the result back restores it.
  const FileCalls before = current;
  current = calls;
  return before;
}

}  // namespace listtrim
