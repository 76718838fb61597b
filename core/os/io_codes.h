#pragma once

namespace listtrim {

// The file layer's numbering of failed file operations, which the system's
// own codes are turned into (SystemError::IoCode): below 100 and from 109 on
// the operating system's (file not found, path not found, too many open
// files, access denied, ...), 100 to 106 the layer's own (101: disk full).
namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kWriteProtected = 19;  // a device that takes no bytes
inline constexpr int kNotReady = 21;        // no device behind the name
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kBrokenPipe = 109;    // the reader of a pipe went away
inline constexpr int kFileTooLarge = 223;  // beyond the file-size limit (ulimit -f)
inline constexpr int kIsFolder = 267;      // a folder where a file is wanted
}  // namespace io_code

}  // namespace listtrim
