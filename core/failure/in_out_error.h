#pragma once

#include <string>

#include "core/failure/failure.h"
#include "core/os/io_codes.h"

namespace listtrim {

namespace os {
struct SystemError;
}

// A failed file operation, with its I/O code (see io_codes.h).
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

}  // namespace listtrim
