#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/wide_text_windows.h"
#include "platform/window_program.h"

namespace listtrim {
namespace {

// The arguments as they stand on the command line after the program's name,
// untouched, so that the window program reads exactly what this one got.
// Windows ends the name at the first blank, or, when it starts with a
// quotation mark, at the next one.
const wchar_t* ArgumentsAfterName(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

}  // namespace

std::optional<int> StartWindowProgram(const std::string& program, const std::string& self,
                                      char** /*argv*/) {
  const std::wstring window = Wide(program);
  std::wstring line = L"\"" + window + L"\"" + ArgumentsAfterName(::GetCommandLineW());
  ::SetEnvironmentVariableW(Wide(kEntryVariable).c_str(), Wide(self).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(window.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
    return std::nullopt;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // Where its status cannot be read, a failure's.
  DWORD status = EXIT_FAILURE;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace listtrim
