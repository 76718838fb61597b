// What the system's error numbers mean to the core, on Linux.
#include <cerrno>

#include "core/os/io_codes.h"
#include "core/os/side.h"
#include "core/os/system_calls.h"

namespace listtrim::os {
namespace {

// Where the file system or the kind of file does not offer a call, each
// call says so its own way.
bool Unsupported(Call call, int code) {
  if (call == Call::kSync) return code == EINVAL || code == EBADF;  // a pipe, a terminal
  return code == EOPNOTSUPP || code == ENOSYS;
}

}  // namespace

bool side::Means(const SystemError& error, Condition condition) {
  const int code = error.code;
  switch (condition) {
    case Condition::kMissing:
      return code == ENOENT;
    case Condition::kExists:
      return code == EEXIST;
    case Condition::kDenied:
      return code == EACCES;
    case Condition::kNotPermitted:
      return code == EPERM;
    case Condition::kBusy:
      return code == EBUSY;
    case Condition::kUnsupported:
      return Unsupported(error.call, code);
    case Condition::kStopped:
    case Condition::kNoSuchPlace:
      // The table's own codes, which SystemError::Is handles.
      return false;
  }
  return false;
}

int side::IoCodeOf(const SystemError& error, int fallback) {
  const int code = error.code;
  switch (code) {
    case ENOENT:
      return io_code::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return io_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return io_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return io_code::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return io_code::kDiskFull;
    case EFBIG:
      return io_code::kFileTooLarge;
    case EPIPE:
      return io_code::kBrokenPipe;
    case ENXIO:
    case ENODEV:
      // No device behind the name (a terminal that is not there, a socket).
      return io_code::kNotReady;
    case EINVAL:
    case EBADF:
      // A write to what is unsuitable for writing.
      return error.call == Call::kWrite ? io_code::kWriteProtected : fallback;
    default:
      return fallback;
  }
}

}  // namespace listtrim::os
