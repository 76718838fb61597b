#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace listtrim::testing_support {

// A change to the environment of the program run: the variable set to the
// value, or removed when there is none.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

// The environment of a machine without a display: no platform chosen for Qt,
// DISPLAY set but empty, no Wayland.
inline const std::vector<EnvironmentChange> kNoDisplay = {
    {"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", std::nullopt}};

// A program started with descriptors of the test's choosing as its standard
// input and output, its standard error going to a file; the test decides
// when to write, read, signal and wait.
class StartedProgram {
 public:
  struct Options {
    // This process's environment changed so.
    std::vector<EnvironmentChange> environment = kNoDisplay;
    // The program's `ulimit -f` in bytes, 0 for none.
    rlim_t fileSizeLimit = 0;
    // Its `ulimit -v` in bytes, 0 for none.
    rlim_t addressSpaceLimit = 0;
  };

  // `in` and `out` become the program's standard input and output; the
  // caller keeps its own and closes them when it likes.
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments, int in,
                 int out, const Options& options) {
    // Everything the child needs is made before the fork: between fork and
    // exec a child may only make calls that take no locks.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      const std::string name = entry.substr(0, entry.find('='));
      const bool changed =
          std::any_of(options.environment.begin(), options.environment.end(),
                      [&name](const EnvironmentChange& c) { return c.first == name; });
      if (!changed) variables.push_back(entry);
    }
    for (const auto& [name, value] : options.environment) {
      if (value) variables.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string errName = folder_ / "stderr";
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    const rlimit space{options.addressSpaceLimit, options.addressSpaceLimit};

    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      if (options.fileSizeLimit > 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      if (options.addressSpaceLimit > 0 && ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(126);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << program;
  }
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments, int in,
                 int out)
      : StartedProgram(program, arguments, in, out, Options()) {}
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits for the program to end; its exit status, 128 + N when signal N
  // ended it, -1 when it never ran or cannot be waited for. `usage`, where
  // given, gets what the system says it used.
  int Wait(rusage* usage = nullptr) {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::wait4(pid_, &status, 0, usage) < 0) {
      if (errno != EINTR) {
        ADD_FAILURE() << "cannot wait for the program";
        return -1;
      }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // What the program wrote to standard error so far.
  std::string Err() const { return ReadFile(folder_ / "stderr"); }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
};

// What a finished program left: its exit status (128 + the signal's number
// when a signal ended it) and all it wrote to standard output and error.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in this process's environment changed by
// `environment`, and waits for it to end. Its standard input is empty.
// Standard output goes to `outName` when one is given.
inline ProgramResult RunProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentChange>& environment = kNoDisplay,
                                const std::optional<std::string>& outName = std::nullopt) {
  const TempFolder folder;
  const std::string outFile = outName.value_or(folder / "stdout");
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ProgramResult result;
  if (in < 0 || out < 0) {
    ADD_FAILURE() << "cannot open the standard streams for " << program;
  } else {
    StartedProgram started(program, arguments, in, out, {environment});
    result.status = started.Wait();
    result.err = started.Err();
    if (!outName) result.out = ReadFile(outFile);
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return result;
}

}  // namespace listtrim::testing_support
