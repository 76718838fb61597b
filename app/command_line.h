#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_codes.h"

namespace listtrim {

// What the command line asks for. It is read before any window or
// application object exists, so that the help, the version and the batch
// mode work without a display.
//
//   listtrim [DATEI]                               the window; with DATEI loaded
//   listtrim --batch [--cuts N] EINGABE AUSGABE    the three steps without a window
//   listtrim --help | --version
struct CommandLine {
  enum class Action {
    kWindow,      // open the window; with a `file`, load it at once
    kBatch,       // load `input`, cut `cuts` times, save to `output`
    kHelp,        // print HelpText() to standard output
    kVersion,     // print VersionText() to standard output
    kUsageError,  // print `error` and UsageText() to standard error
  };

  Action action = Action::kWindow;
  // The window's file as the path field holds it: FileNameText of its bytes,
  // so that FileNameBytes gives them back unchanged.
  std::optional<QString> file;
  // The batch mode's file names, byte for byte as given, so that a name that
  // is no valid UTF-8 still names its file.
  std::string input;
  std::string output;
  int cuts = 1;
  QString error;  // one German sentence, for kUsageError
};

// Reads `arguments`, the program's name first, as main receives them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace listtrim
