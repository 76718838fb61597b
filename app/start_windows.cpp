// The program's entry on Windows, `listtrim.com`, a console program beside
// the window program `listtrim.exe`. A command typed as `listtrim` in cmd or
// PowerShell finds the .com first, as both try .com before .exe. It carries
// out every call that needs no window itself, so that the help, the version,
// the batch mode's messages and its exit status reach the console or the
// pipe it was started with (a window program has no console of its own). A
// call for the window goes to `listtrim.exe` with the same arguments; the
// .com waits for the window to close and ends with its status, as the entry
// on Linux does.
#include <QString>
#include <optional>

#include "app/command_line.h"
#include "app/console_call.h"
#include "app/exit_codes.h"
#include "platform/program_arguments.h"
#include "platform/window_program.h"

int main(int argc, char** argv) {
  const listtrim::CommandLine command =
      listtrim::ParseCommandLine(listtrim::ProgramArguments(argc, argv));
  if (const std::optional<int> status = listtrim::RunConsoleCall(command)) return *status;
  if (const std::optional<int> status = listtrim::RunWindowProgram({"listtrim.exe"}, argv)) {
    return *status;
  }
  listtrim::Complain(QStringLiteral("Das Programm des Fensters fehlt (listtrim.exe)."));
  return listtrim::kExitFailure;
}
