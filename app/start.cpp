// The program's entry, `listtrim`. The usual batch call, `listtrim --batch
// EINGABE AUSGABE`, runs here, in a program that loads neither Qt nor what
// Qt needs: loading those takes about 25 ms, as long as 80,000 lines take to
// go through. Every other call goes to the full program with the same
// arguments: the window, the help, the version, the other forms of the batch
// mode and every usage error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/batch.h"
#include "app/entry.h"
#include "app/exit_codes.h"

namespace {

// An argument the full program takes as a file name and nothing else.
bool PlainName(const char* argument) { return argument[0] != '\0' && argument[0] != '-'; }

// This program's file, as the kernel knows it.
std::string OwnPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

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
  const std::string self = OwnPath();
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet
  if (!self.empty() && setenv(listtrim::kEntryVariable, self.c_str(), 1) == 0) {
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    for (const char* place : {"listtrim-window", LISTTRIM_WINDOW_FROM_BINDIR}) {
      execv((folder + place).c_str(), argv);
    }
  }
  (void)std::fprintf(stderr, "listtrim: Das Programm des Fensters fehlt (listtrim-window).\n");
  return listtrim::kExitFailure;
}
