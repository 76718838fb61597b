#pragma once

// What the Windows side's files share: handles as the system's own HANDLEs,
// names as the system takes them. Only os/windows/ includes this; the
// entries it fills are in side.h.
//
// Names come in UTF-8 and go to the system in UTF-16 through the wide calls,
// made absolute and, where they are too long for the classic limit of 260
// characters, given the prefix that lifts it ("\\?\" before the drive).
// Windows has no calls relative to a folder: a target is its name.

// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
// clang-format on

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/os/save_signals.h"
#include "core/os/side.h"
#include "core/os/system_calls.h"

namespace listtrim::os::side {

inline HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle.Value());  // NOLINT(performance-no-int-to-ptr)
}
inline Handle HandleOf(HANDLE native) { return Handle(reinterpret_cast<std::intptr_t>(native)); }

inline SystemError LastError(Call call) {
  return SystemError{call, static_cast<int>(::GetLastError())};
}

// Whether a call that failed with ERROR_OPERATION_ABORTED ends here: a save's
// signal guard cancels the save's waiting reads and writes so that it stops at
// once; any other cancel is not ours, and the call is made again.
inline bool StoppedBySignal() { return SaveSignalCaught() != 0; }

// A name as the system's calls take it: in UTF-16, made absolute with its
// "." and ".." resolved, and with the prefix that lifts the length limit
// where it is needed (a device, \\.\..., stays as it is). Built without
// taking memory, so that a save can clean up when memory has run out.
class SystemName {
 public:
  explicit SystemName(const char* name);
  explicit SystemName(const std::string& name) : SystemName(name.c_str()) {}
  SystemName(const SystemName&) = delete;
  SystemName& operator=(const SystemName&) = delete;

  // Null where the name is too long even so.
  const wchar_t* Text() const { return text_; }

 private:
  // The longest name the system takes, in UTF-16 units.
  static constexpr std::size_t kLongest = 32768;
  // Room before the full name for the prefix.
  static constexpr std::size_t kRoom = 8;
  std::array<wchar_t, kLongest> given_{};
  std::array<wchar_t, kLongest + kRoom> full_{};
  wchar_t* text_ = nullptr;
};

// `name` with its last part, the file's own name, put in place of `base`:
// another file in the same folder.
std::string BesideIt(const std::string& name, const std::string& base);

// A handle on a file or folder for its facts alone: reading attributes is
// no access that another program's sharing refuses.
HANDLE OpenForFacts(const wchar_t* name, DWORD flags = 0);

}  // namespace listtrim::os::side
