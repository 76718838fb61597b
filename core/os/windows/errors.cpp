// What the system's error codes mean to the core, on Windows. The file layer
// numbers its I/O errors as Windows does, so a code goes on as it is, but for
// the few the layer names otherwise.
#include <windows.h>

#include "core/os/io_codes.h"
#include "core/os/side.h"
#include "core/os/system_calls.h"

namespace listtrim::os {

bool side::Means(const SystemError& error, Condition condition) {
  const int code = error.code;
  switch (condition) {
    case Condition::kMissing:
      return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    case Condition::kExists:
      return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    case Condition::kDenied:
      return code == ERROR_ACCESS_DENIED;
    case Condition::kNotPermitted:
      return code == ERROR_PRIVILEGE_NOT_HELD;
    case Condition::kBusy:
      // A target that another program holds open without letting it be
      // removed refuses to be renamed over. Written in place it takes the new
      // text where that program lets others write it; where not, the open
      // for writing fails with 32 and the earlier file stays as it was.
      return error.call == Call::kReplace &&
             (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION);
    case Condition::kUnsupported:
      // A pipe or a console flushed, or a call the file system lacks.
      return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
             code == ERROR_CALL_NOT_IMPLEMENTED ||
             (error.call == Call::kSync && code == ERROR_INVALID_HANDLE);
    case Condition::kStopped:
    case Condition::kNoSuchPlace:
      // The table's own codes, which SystemError::Is handles.
      return false;
  }
  return false;
}

int side::IoCodeOf(const SystemError& error, int /*fallback*/) {
  const int code = error.code;
  switch (code) {
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return io_code::kPathNotFound;
    case ERROR_NO_DATA:
      // A write into a pipe whose reader has closed it.
      return io_code::kBrokenPipe;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return io_code::kDiskFull;
    default:
      return code;
  }
}

}  // namespace listtrim::os
