#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace listtrim::testing_support {

// What a finished program left: its exit status (128 + the signal's number
// when a signal ended it) and all it wrote to standard output and error.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A change to the environment of the program run: the variable set to the
// value, or removed when there is none.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

// The environment of a machine without a display: no platform chosen for Qt,
// DISPLAY set but empty, no Wayland.
inline const std::vector<EnvironmentChange> kNoDisplay = {
    {"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", std::nullopt}};

// Runs `program` with `arguments` in this process's environment changed by
// `environment`, and waits for it to end. Its standard input is empty.
inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentChange>& environment = kNoDisplay) {
  const TempFolder folder;
  const std::string outName = folder / "stdout";
  const std::string errName = folder / "stderr";

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    for (const auto& [name, value] : environment) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
      ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramResult result;
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "cannot wait for " << program;
      return result;
    }
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outName);
  result.err = ReadFile(errName);
  return result;
}

}  // namespace listtrim::testing_support
