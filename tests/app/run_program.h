#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
// Standard output goes to `outName` when one is given.
inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentChange>& environment = kNoDisplay,
                                const std::optional<std::string>& outName = std::nullopt) {
  const TempFolder folder;
  const std::string outFile = outName.value_or(folder / "stdout");
  const std::string errName = folder / "stderr";

  // The child's environment, made before the fork: between fork and exec a
  // child may only make calls that take no locks.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    const bool changed =
        std::any_of(environment.begin(), environment.end(),
                    [&name](const EnvironmentChange& c) { return c.first == name; });
    if (!changed) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment) {
    if (value) variables.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
      ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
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
  if (!outName) result.out = ReadFile(outFile);
  result.err = ReadFile(errName);
  return result;
}

}  // namespace listtrim::testing_support
