#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace listtrim {

namespace os {
struct SystemError;
}

// Base of every failure a step lets out. The application shows what() in its
// error box; nothing below the application catches these.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed file operation. The code follows the file layer's numbering: below
// 100 and from 109 on the operating system's (file not found, path not found,
// too many open files, access denied, ...), 100 to 106 the layer's own (101:
// disk full).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  // For a call of the system's that failed; `fallback` is the code where the
  // system's has none of its own (io_code::kReadFault or kWriteFault).
  EInOutError(const os::SystemError& failed, int fallback);

  int ErrorCode() const noexcept { return code_; }

  // The German text shown for an I/O code.
  static std::string MessageFor(int code);

 private:
  int code_;
};

// A grid setting out of range.
class EInvalidGridOperation : public Exception {
 public:
  using Exception::Exception;
};

// The text a failure is shown with, in the error box and by the batch mode
// alike (UTF-8): the exception's message, and a full stop after it when its
// last byte sorts above "." (every letter or digit does), so a message that
// ends in one gets no second.
//
// Our own exceptions carry German messages; of the standard library's, the
// one a user can meet in a sound program, running out of memory, gets a
// German text of ours, as its what() is an English type name. Any other
// keeps its what(): it points at a fault in the program, and that text is
// what a bug report needs.
std::string FailureText(const std::exception& error);
std::string FailureText(std::string_view message);

// Shown for anything thrown that is no std::exception.
inline constexpr std::string_view kUnknownFailureText = "Unbekannter Fehler.";

// I/O codes the file layer raises.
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
