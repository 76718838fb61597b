#pragma once

#include <windows.h>

#include <QtGlobal>

namespace listtrim::testing_support {

// Whether Windows' own windows can be made here. Under wine they can only on
// a display, which the Windows build's tests have where ctest runs them in a
// virtual X server, with LISTTRIM_WINDOWS_DISPLAY set; there, and on Windows,
// a test of Windows' own dialogs runs, and fails where they cannot be made.
// Elsewhere it is left out.
inline bool WindowsOwnWindowsHere() {
  if (qEnvironmentVariableIsSet("LISTTRIM_WINDOWS_DISPLAY")) return true;
  const HWND probe =
      ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  ::DestroyWindow(probe);
  return true;
}

}  // namespace listtrim::testing_support
