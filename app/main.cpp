#include <QString>
#include <QtGlobal>
#include <optional>

#include "app/command_line.h"
#include "app/console_call.h"
#include "app/display_check.h"
#include "app/main_form.h"
#include "app/open_at_start.h"
#include "platform/application.h"
#include "platform/program_arguments.h"
#include "platform/window_program.h"

int main(int argc, char** argv) {
  // The command line is read before any application object exists: the help,
  // the version and the batch mode need no display.
  const listtrim::CommandLine command =
      listtrim::ParseCommandLine(listtrim::ProgramArguments(argc, argv));
  if (const std::optional<int> status = listtrim::RunConsoleCall(command)) return *status;

  // Without a display Qt would abort with a page of its own text.
  if (const QString missing = listtrim::NoDisplayText(); !missing.isEmpty()) {
    listtrim::Complain(missing);
    return listtrim::kExitFailure;
  }

  // Qt sees only the program's name: the arguments are ours, and a file
  // named like one of Qt's options ("-reverse") must not be taken as one.
  int qtArgc = 1;
  // Started through the entry, the window takes its title and name from it;
  // the variable goes no further, to no program the window starts.
  const QString entry = qEnvironmentVariable(listtrim::kEntryVariable);
  qunsetenv(listtrim::kEntryVariable);
  listtrim::TApplication application(qtArgc, argv, entry);
  listtrim::TForm1 form1;
  form1.show();
  if (command.file) listtrim::LoadAtStart(form1, *command.file);
  return application.Run();
}
