#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/entry.h"
#include "app/help_text.h"
#include "app/main_form.h"
#include "app/open_at_start.h"
#include "platform/application.h"

namespace {

// False when the text could not be written, for example to a full disk.
bool Print(std::FILE* stream, const QString& text) {
  const bool written = std::fputs(text.toUtf8().constData(), stream) >= 0;
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

// A message of this program on standard error, one line.
void Complain(const QString& message) {
  Print(stderr, QStringLiteral("listtrim: ") + message + u'\n');
}

}  // namespace

int main(int argc, char** argv) {
  using listtrim::CommandLine;

  // The command line is read before any application object exists: the help,
  // the version and the batch mode need no display.
  const CommandLine command =
      listtrim::ParseCommandLine(std::vector<std::string>(argv, argv + argc));

  switch (command.action) {
    case CommandLine::Action::kHelp:
      return Print(stdout, listtrim::HelpText()) ? listtrim::kExitSuccess : listtrim::kExitFailure;
    case CommandLine::Action::kVersion:
      return Print(stdout, listtrim::VersionText()) ? listtrim::kExitSuccess
                                                    : listtrim::kExitFailure;
    case CommandLine::Action::kUsageError:
      Complain(command.error);
      Print(stderr, listtrim::UsageText());
      return listtrim::kExitUsageError;
    case CommandLine::Action::kBatch: {
      const std::optional<std::string> error =
          listtrim::RunBatch(command.input, command.output, command.cuts);
      if (!error) return listtrim::kExitSuccess;
      Complain(QString::fromStdString(*error));
      return listtrim::kExitFailure;
    }
    case CommandLine::Action::kWindow:
      break;
  }

  // Without a display Qt would abort with a page of its own text.
  if (const QString missing = listtrim::NoDisplayText(); !missing.isEmpty()) {
    Complain(missing);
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
