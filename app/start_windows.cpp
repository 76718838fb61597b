// The program's entry on Windows, `listtrim.com`, a console program beside
// the window program `listtrim.exe`. A command typed as `listtrim` in cmd or
// PowerShell finds the .com first, as both try .com before .exe. It carries
// out every call that needs no window itself, so that the help, the version,
// the batch mode's messages and its exit status reach the console or the
// pipe it was started with (a window program has no console of its own). A
// call for the window goes to `listtrim.exe` with the same arguments; the
// .com waits for the window to close and ends with its status, as the entry
// on Linux does.
#include <windows.h>

#include <QString>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/console_call.h"
#include "app/entry.h"
#include "app/exit_codes.h"
#include "app/program_arguments.h"

namespace {

// This program's file, however long its path.
std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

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

// Starts the window program beside this one with this one's arguments and
// waits until it ends; its exit status, or nullopt when it could not start.
std::optional<int> RunWindowProgram() {
  const std::wstring self = OwnPath();
  if (self.empty()) return std::nullopt;
  const std::wstring window = self.substr(0, self.find_last_of(L"\\/") + 1) + L"listtrim.exe";
  std::wstring line = L"\"" + window + L"\"" + ArgumentsAfterName(GetCommandLineW());
  // The window takes its title and name from the program the user started.
  SetEnvironmentVariableW(QString::fromLatin1(listtrim::kEntryVariable).toStdWString().c_str(),
                          self.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(window.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = listtrim::kExitFailure;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  const listtrim::CommandLine command =
      listtrim::ParseCommandLine(listtrim::ProgramArguments(argc, argv));
  if (const std::optional<int> status = listtrim::RunConsoleCall(command)) return *status;
  if (const std::optional<int> status = RunWindowProgram()) return *status;
  listtrim::Complain(QStringLiteral("Das Programm des Fensters fehlt (listtrim.exe)."));
  return listtrim::kExitFailure;
}
