// The program's entry on Linux, `listtrim`. The usual batch call, `listtrim
// --batch EINGABE AUSGABE`, runs here, in a program that loads neither Qt nor
// what Qt needs: loading those takes about 25 ms, as long as 80,000 lines
// take to go through. Every other call goes to the full program with the
// same arguments: the window, the help, the version, the other forms of the
// batch mode and every usage error.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/batch.h"
#include "app/exit_codes.h"
#include "platform/window_program.h"

namespace {

// An argument the full program takes as a file name and nothing else.
bool PlainName(const char* argument) { return argument[0] != '\0' && argument[0] != '-'; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--batch") == 0 && PlainName(argv[2]) &&
      PlainName(argv[3])) {
    const std::optional<std::string> error = listtrim::RunBatch(argv[2], argv[3], 1);
    if (!error) return listtrim::kExitSuccess;
    // The bytes the full program writes: it passes the core's UTF-8 on as it is.
    (void)std::fprintf(stderr, "listtrim: %s\n", error->c_str());
    return listtrim::kExitFailure;
  }
  // Beside this program in a build, where it is installed otherwise; never
  // looked for in the working folder or the PATH. It takes its title from
  // this program's name.
  if (const std::optional<int> status =
          listtrim::RunWindowProgram({"listtrim-window", LISTTRIM_WINDOW_FROM_BINDIR}, argv)) {
    return *status;
  }
  (void)std::fprintf(stderr, "listtrim: Das Programm des Fensters fehlt (listtrim-window).\n");
  return listtrim::kExitFailure;
}
