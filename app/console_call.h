#pragma once

#include <QString>
#include <optional>

#include "app/command_line.h"

namespace listtrim {

// Carries out a command line that asks for no window (the help, the version,
// the batch mode, or a wrong call) and returns the program's exit status;
// nothing for one that asks for the window. Needs no display and no
// application object.
std::optional<int> RunConsoleCall(const CommandLine& command);

// A message of this program on standard error, one line: "listtrim: " and
// `message`.
void Complain(const QString& message);

}  // namespace listtrim
